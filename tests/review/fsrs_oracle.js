// The reference scheduler's answer to a review log: reads `card,time,grade`
// lines on standard input and writes `card,time,grade,stability,difficulty,due`
// as tessalind-admin review schedule does, by the npm package ts-fsrs with
// its defaults and no fuzz:
//   node fsrs_oracle.js NODE_MODULES_DIR [DECIMALS [PARAMETERS]]
// NODE_MODULES_DIR holds node_modules/ts-fsrs; DECIMALS of stability and
// difficulty, 6 by default; PARAMETERS, JSON, the package's own that differ
// from its defaults (request_retention, maximum_interval, w, learning_steps,
// relearning_steps).
'use strict';
const path = require('path');
const fs = require('fs');

const { fsrs, createEmptyCard } = require(path.join(process.argv[2], 'node_modules', 'ts-fsrs'));
const decimals = Number(process.argv[3] || 6);
const options = { ...JSON.parse(process.argv[4] || '{}'), enable_fuzz: false };
const scheduler = fsrs(options);

const iso = (date) => date.toISOString().replace(/\.\d{3}Z$/, 'Z');
const cards = new Map();
const out = [];
for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
  if (line === '') continue;
  const [id, time, grade] = line.split(',');
  const now = new Date(time);
  const card = cards.get(id) ?? createEmptyCard(now);
  const next = scheduler.next(card, now, Number(grade)).card;
  cards.set(id, next);
  out.push(`${id},${iso(now)},${grade},${next.stability.toFixed(decimals)},${next.difficulty.toFixed(decimals)},${iso(next.due)}`);
}
process.stdout.write(out.length ? out.join('\n') + '\n' : '');
