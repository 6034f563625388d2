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
head -c 300000 /dev/urandom >"$work/a.mp3"

# Nanoseconds taken by one change of slot 1 and its restore.
round() {
    local start end
    start=$(date +%s%N)
    "$1" change 1 "$work/a.mp3" --game-folder "$work/game" >/dev/null
    "$1" restore 1 --game-folder "$work/game" >/dev/null
    end=$(date +%s%N)
    echo $((end - start))
}

totalBefore=0 totalAfter=0
for ((i = 0; i < rounds; i++)); do
    # The builds take turns, so that whatever else the machine does falls on both alike.
    totalBefore=$((totalBefore + $(round "$before")))
    totalAfter=$((totalAfter + $(round "$after")))
done
awk -v b="$totalBefore" -v a="$totalAfter" -v n="$rounds" 'BEGIN {
    printf "change + restore, %d rounds each: before %.2f ms, after %.2f ms a round; ratio %.3f\n",
        n, b / n / 1e6, a / n / 1e6, a / b }'
