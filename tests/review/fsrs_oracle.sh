#!/usr/bin/env bash
# The program's scheduler against the reference FSRS implementation:
#
#   fsrs_oracle.sh TESSALIND_ADMIN WORK_DIR [LOGS [SEED]]
#
# installs the npm package ts-fsrs 5.x into WORK_DIR (once; later runs use
# it), writes LOGS random review logs (10,000 by default) of several cards
# each, schedules them by the package (no fuzz, its default steps) and by
# `tessalind-admin review schedule`, and compares every line: the due time to
# the second, stability and difficulty within 1e-6 (printed to eight
# decimals, so that a difference in the seventh shows). Then the same on
# fewer logs at two other desired retentions, with a maximum interval of 30
# days, in the command's own six-decimal output, and with twenty random sets
# of a learner's own parameters (weights, retention, steps).
#
# One difference is meant: where the reference lets Good or Easy pass the
# maximum interval (to keep them a day beyond Hard), the program holds them
# to it; fsrs_compare.js checks the maximum there.
set -euo pipefail

admin=$1
work=$(mkdir -p "$2" && cd "$2" && pwd)
logs=${3:-10000}
seed=${4:-20260101}
here=$(cd "$(dirname "$0")" && pwd)

for tool in node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "fsrs_oracle: $tool is not installed (scripts/install-deps test installs it)" >&2
    exit 1
  fi
done

if [ ! -f "$work/node_modules/ts-fsrs/package.json" ]; then
  echo "fsrs_oracle: installing ts-fsrs@5 into $work"
  npm install --prefix "$work" --no-audit --no-fund --no-save --loglevel=error ts-fsrs@5 >&2
fi
echo "fsrs_oracle: reference ts-fsrs $(node -p "require('$work/node_modules/ts-fsrs/package.json').version")," \
     "$logs logs, seed $seed"

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT

compare() {  # what, logs, seed, decimals, the reference's parameters (JSON), the command's options...
  local what=$1 count=$2 logSeed=$3 decimals=$4 json=$5
  shift 5
  node "$here/fsrs_logs.js" "$work" "$count" "$logSeed" "$json" > "$run/log"
  node "$here/fsrs_oracle.js" "$work" "$decimals" "$json" < "$run/log" > "$run/reference"
  local options=("$@")
  if [ "$decimals" != 6 ]; then options+=(--decimals "$decimals"); fi
  "$admin" review schedule "${options[@]}" < "$run/log" > "$run/program"
  local maximum
  maximum=$(node -p "JSON.parse(process.argv[1]).maximum_interval || 36500" "$json")
  echo -n "$what: "
  node "$here/fsrs_compare.js" "$run/reference" "$run/program" 1e-6 "$maximum"
}

tenth=$(( (logs + 9) / 10 ))
compare "defaults" "$logs" "$seed" 8 '{}'
compare "retention 0.7" "$tenth" $(( seed + 1 )) 8 '{"request_retention":0.7}' --retention 0.7
compare "retention 0.97" "$tenth" $(( seed + 2 )) 8 '{"request_retention":0.97}' --retention 0.97
compare "maximum interval 30 days" "$tenth" $(( seed + 3 )) 8 '{"maximum_interval":30}' --maximum-interval 30
compare "defaults, six decimals" "$tenth" $(( seed + 4 )) 6 '{}'
# A learner's own: weights, retention, maximum interval and steps at random,
# a hundredth of the logs each.
for set in $(seq 1 20); do
  { read -r json; IFS=$'\t' read -r -a options; } < <(node "$here/fsrs_parameters.js" $(( seed + 100 + set )))
  compare "parameter set $set $(node -p "const p = JSON.parse(process.argv[1]); \
    'steps ' + (p.learning_steps.join(',') || 'none') + ' / ' + (p.relearning_steps.join(',') || 'none')" "$json")" \
    $(( (logs + 99) / 100 )) $(( seed + 100 + set )) 8 "$json" "${options[@]}"
done
