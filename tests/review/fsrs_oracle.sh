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
# decimals, so that a difference in the seventh shows). Then the same at two
# other desired retentions, with a maximum interval of 30 days, and in the
# command's own six-decimal output.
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

compare() {  # retention, maximum interval, logs, seed, decimals
  local retention=$1 maximum=$2 count=$3 logSeed=$4 decimals=$5
  node "$here/fsrs_logs.js" "$work" "$count" "$logSeed" > "$run/log"
  node "$here/fsrs_oracle.js" "$work" "$decimals" "$retention" "$maximum" < "$run/log" > "$run/reference"
  local options=(--retention "$retention" --maximum-interval "$maximum")
  if [ "$decimals" != 6 ]; then options+=(--decimals "$decimals"); fi
  "$admin" review schedule "${options[@]}" < "$run/log" > "$run/program"
  echo -n "retention $retention, maximum interval $maximum days, $decimals decimals: "
  node "$here/fsrs_compare.js" "$run/reference" "$run/program" 1e-6 "$maximum"
}

compare 0.9 36500 "$logs" "$seed" 8
compare 0.7 36500 $(( (logs + 4) / 5 )) $(( seed + 1 )) 8
compare 0.97 36500 $(( (logs + 4) / 5 )) $(( seed + 2 )) 8
compare 0.9 30 $(( (logs + 4) / 5 )) $(( seed + 3 )) 8
compare 0.9 36500 $(( (logs + 9) / 10 )) $(( seed + 4 )) 6
