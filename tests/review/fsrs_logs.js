// Random review logs for the scheduler's comparison with the reference
// implementation: `node fsrs_logs.js NODE_MODULES_DIR LOGS SEED [PARAMETERS]`
// writes LOGS logs of one to four cards each, their reviews interleaved by time, as
// `card,time,grade` lines. Delays run from a minute to years; a share of
// reviews fall early or late against the card's due time (which the
// reference gives), and on either side of a whole number of days since the
// last review, where the days elapsed change. PARAMETERS, JSON, are the
// reference's own, as fsrs_oracle.js takes them.
'use strict';
const path = require('path');

const { fsrs, createEmptyCard } = require(path.join(process.argv[2], 'node_modules', 'ts-fsrs'));
const logs = Number(process.argv[3] || 10000);
const random = require('./fsrs_random.js')(process.argv[4] || 1);
const between = (low, high) => low + random() * (high - low);
const whole = (low, high) => Math.floor(between(low, high + 1));
const logUniform = (low, high) => Math.exp(between(Math.log(low), Math.log(high)));

const minute = 60, hour = 3600, day = 86400, year = 365 * day;
const scheduler = fsrs({ ...JSON.parse(process.argv[5] || '{}'), enable_fuzz: false });

function grade() {
  const x = random();
  return x < 0.2 ? 1 : x < 0.35 ? 2 : x < 0.85 ? 3 : 4;
}

// The seconds from a review to the next one, given the card the reference
// made of it.
function delay(card, last) {
  const untilDue = Math.round(card.due.getTime() / 1000) - last;
  const x = random();
  if (x < 0.2) return whole(1, 120) * minute + whole(0, 59);  // within the learning steps, early or late
  if (x < 0.4) return Math.max(1, Math.round(untilDue * between(0.05, 3)));  // early or late against due
  if (x < 0.5) return Math.max(0, untilDue + whole(-2, 2));  // at due, to a couple of seconds
  if (x < 0.6) return Math.max(0, whole(0, 40) * day + whole(-1, 1));  // about a whole number of days
  if (x < 0.8) return Math.round(logUniform(hour, 30 * day));
  return Math.round(logUniform(30 * day, 5 * year));
}

const out = [];
for (let log = 1; log <= logs; ++log) {
  const reviews = [];
  const cards = whole(1, 4);
  for (let c = 1; c <= cards; ++c) {
    let time = whole(Date.UTC(2020, 0, 1) / 1000, Date.UTC(2030, 0, 1) / 1000);
    let card = createEmptyCard(new Date(time * 1000));
    const count = whole(1, 14);
    for (let r = 0; r < count; ++r) {
      if (r > 0) time += delay(card, time);
      const g = grade();
      reviews.push({ id: `log${log}-card${c}`, time, g });
      card = scheduler.next(card, new Date(time * 1000), g).card;
    }
  }
  // Cards of one log reviewed in one session or over the same days: the
  // lines in the order of time, a card's own reviews keeping theirs.
  reviews.sort((a, b) => a.time - b.time);
  for (const r of reviews)
    out.push(`${r.id},${new Date(r.time * 1000).toISOString().replace(/\.\d{3}Z$/, 'Z')},${r.g}`);
}
process.stdout.write(out.join('\n') + '\n');
