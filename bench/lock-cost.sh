#!/usr/bin/env bash
# The cost of the game folder's lock on an ordinary change: the same change and restore of one
# slot, run by two builds of the command-line program in turn, in one run, and the ratio of their
# times (the second build's over the first's).
#
# Usage: bench/lock-cost.sh BEFORE-CLI AFTER-CLI [ROUNDS]   (default ROUNDS: 200)
set -euo pipefail
cd "$(dirname "$0")/.."
before=$(realpath "${1:?usage: bench/lock-cost.sh BEFORE-CLI AFTER-CLI [ROUNDS]}")
after=$(realpath "${2:?usage: bench/lock-cost.sh BEFORE-CLI AFTER-CLI [ROUNDS]}")
rounds=${3:-200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/make-game-folder.sh "$work/game" >/dev/null
# change takes MP3 audio only: random bytes would be refused, and the refusal timed.
. bench/mp3-data.sh
mp3_data "$work/a.mp3" 300000

# Sets `took` to the nanoseconds of one change of slot 1 and its restore; a failure of either
# ends the benchmark, so that no refusal is timed as a change.
round() {
    local start end
    start=$(date +%s%N)
    "$1" change 1 "$work/a.mp3" --game-folder "$work/game" >/dev/null ||
        { echo "bench: $1 change failed" >&2; exit 1; }
    "$1" restore 1 --game-folder "$work/game" >/dev/null ||
        { echo "bench: $1 restore failed" >&2; exit 1; }
    end=$(date +%s%N)
    took=$((end - start))
}

totalBefore=0 totalAfter=0
for ((i = 0; i < rounds; i++)); do
    # The builds take turns, so that whatever else the machine does falls on both alike.
    round "$before"
    totalBefore=$((totalBefore + took))
    round "$after"
    totalAfter=$((totalAfter + took))
done
awk -v b="$totalBefore" -v a="$totalAfter" -v n="$rounds" 'BEGIN {
    printf "change + restore, %d rounds each: before %.2f ms, after %.2f ms a round; ratio %.3f\n",
        n, b / n / 1e6, a / n / 1e6, a / b }'
