// A random set of scheduler parameters, the learner's own as they may be:
// `node fsrs_parameters.js SEED` writes two lines, the set as the reference
// implementation takes it (JSON) and as tessalind-admin review schedule does
// (its options, separated by tabs). Weights fall within the ranges a fitted
// set keeps to; steps are picked from lists a learner would choose, none
// included.
'use strict';

const random = require('./fsrs_random.js')(process.argv[2] || 1);
const pick = (list) => list[Math.floor(random() * list.length)];

const ranges = [[0.001, 100], [0.001, 100], [0.001, 100], [0.001, 100], [1, 10], [0.001, 4], [0.001, 4],
  [0.001, 0.75], [0, 4.5], [0, 0.8], [0.001, 3.5], [0.001, 5], [0.001, 0.25], [0.001, 0.9], [0, 4], [0, 1],
  [1, 6], [0, 2], [0, 2], [0.01, 0.8], [0.1, 0.8]];
// Four decimals, as fitted weights are written; the first four (initial
// stabilities) rising, as fitting keeps them.
const w = ranges.map(([low, high]) => Number((low + random() * (high - low)).toFixed(4)));
const initial = w.slice(0, 4).map((x) => Math.max(x / 4, 0.001)).sort((a, b) => a - b);
for (let i = 0; i < 4; ++i) w[i] = Number(initial[i].toFixed(4));
const retention = Number((0.7 + random() * 0.27).toFixed(3));
const maximum = pick([36500, 36500, 3650, 365, 30]);
const learning = pick([[], ['5m'], ['1m', '10m'], ['1m', '10m', '1h'], ['30m', '2h'], ['10m', '1h', '6h', '12h']]);
const relearning = pick([[], ['10m'], ['10m', '1h'], ['5m', '30m', '3h']]);

const json = { request_retention: retention, maximum_interval: maximum, w, learning_steps: learning,
  relearning_steps: relearning };
const steps = (list) => (list.length ? list.join(',') : 'none');
console.log(JSON.stringify(json));
console.log(['--retention', retention, '--maximum-interval', maximum, '--weights', w.join(','),
  '--learning-steps', steps(learning), '--relearning-steps', steps(relearning)].join('\t'));
