// Compares two answers to one review log line by line: card, time, grade and
// due equal, stability and difficulty within a tolerance. Prints the largest
// differences seen; exits 1 on the first lines that differ (up to ten shown).
//   node fsrs_compare.js REFERENCE PROGRAM [TOLERANCE [MAXIMUM]]
// Where the reference's interval passes the maximum interval (MAXIMUM days,
// 36500 by default: it lets Good and Easy pass it by a day or two, to keep
// them longer than Hard), the program's must be the maximum.
'use strict';
const fs = require('fs');

const [expectedPath, actualPath, toleranceText] = process.argv.slice(2);
const tolerance = Number(toleranceText || 1e-6);
const maximumSeconds = Number(process.argv[5] || 36500) * 86400;
const seconds = (iso) => Date.parse(iso) / 1000;
const lines = (p) => fs.readFileSync(p, 'utf8').split('\n').filter((l) => l !== '');
const expected = lines(expectedPath), actual = lines(actualPath);

let failures = 0, maxStability = 0, maxDifficulty = 0, held = 0;
const fail = (i, why) => {
  if (++failures <= 10) console.error(`line ${i + 1}: ${why}\n  reference: ${expected[i]}\n  program:   ${actual[i]}`);
};
if (expected.length !== actual.length)
  fail(Math.min(expected.length, actual.length), `${expected.length} lines from the reference, ${actual.length} from the program`);
for (let i = 0; i < Math.min(expected.length, actual.length); ++i) {
  const e = expected[i].split(','), a = actual[i].split(',');
  if (a.length !== 6 || e[0] !== a[0] || e[1] !== a[1] || e[2] !== a[2]) {
    fail(i, 'not the same review');
    continue;
  }
  const ds = Math.abs(Number(e[3]) - Number(a[3])), dd = Math.abs(Number(e[4]) - Number(a[4]));
  if (!(ds <= tolerance)) fail(i, `stability differs by ${ds}`);
  if (!(dd <= tolerance)) fail(i, `difficulty differs by ${dd}`);
  if (seconds(e[5]) - seconds(e[1]) > maximumSeconds) {
    ++held;
    if (seconds(a[5]) - seconds(a[1]) !== maximumSeconds) fail(i, 'due time is not the maximum interval');
  } else if (e[5] !== a[5]) {
    fail(i, 'due time differs');
  }
  maxStability = Math.max(maxStability, ds);
  maxDifficulty = Math.max(maxDifficulty, dd);
}
console.log(`${expected.length} reviews compared; largest difference in stability ${maxStability}, in difficulty ` +
            `${maxDifficulty}; ${held} intervals held to the maximum; ${failures} differences beyond ${tolerance} ` +
            'or in due time');
process.exit(failures ? 1 : 0);
