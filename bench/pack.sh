#!/usr/bin/env bash
# An import of a 12-slot pack of 5 MB MP3s, matching off, against twelve single change commands
# of the same files, in one run: the ratio of their times (import's over the changes'), with its
# target of at most 1.3. Before each timed run the game folder is put back with restore all,
# untimed, so both start from the same slots.
#
# Usage: bench/pack.sh [BUILD-DIR [ROUNDS]]   (default BUILD-DIR: build, ROUNDS: 10)
# Exit status: 0 when every command succeeded, whether or not the target was met.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
rounds=${2:-10}
bin=$build/bin/grvx3-soundtrack
[ -x "$bin" ] || { echo "bench: no program at $bin" >&2; exit 1; }

# The files lie beside the build, on its disk, not in a /tmp that may be held in memory.
work=$(mktemp -d "$build/pack-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
scripts/make-game-folder.sh "$work/game" >/dev/null
. bench/mp3-data.sh

run() {
    "$@" >/dev/null || { echo "bench: '$*' failed (exit status $?)" >&2; exit 1; }
}

# The source of the pack: a game folder whose slots all hold stock files (sparse, of the stock
# sizes) until twelve are changed.
mkdir -p "$work/source/data/music"
: >"$work/source/vantor3.exe"
while read -r number stem size _; do
    truncate -s "$size" "$work/source/data/music/$stem.mus"
    stems[number]=$stem
done < <("$bin" catalogue)

slots=(1 2 3 4 5 6 7 8 9 10 11 12)
for slot in "${slots[@]}"; do
    # Tagged, so that change has no name to stamp and both put the files in byte for byte.
    mp3_data "$work/$slot.mp3" 5000000 "Song $slot" "Band"
    run "$bin" change "$slot" "$work/$slot.mp3" --game-folder "$work/source" --loudness off
done
run "$bin" export "$work/pack.zip" --game-folder "$work/source"
listed=$(unzip -Z1 "$work/pack.zip" | grep -c '\.mp3$')

# Sets `took` to the nanoseconds of the command given, once the game folder is put back.
timed() {
    run "$bin" restore all --game-folder "$work/game"
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    took=$((end - start))
}
changes() {
    for slot in "${slots[@]}"; do
        run "$bin" change "$slot" "$work/$slot.mp3" --game-folder "$work/game" --loudness off
    done
}
import() {
    run "$bin" import "$work/pack.zip" --game-folder "$work/game" --loudness off
}

totalChanges=0 totalImport=0
for ((i = 0; i < rounds; i++)); do
    # The two take turns, so that whatever else the machine does falls on both alike.
    timed changes
    totalChanges=$((totalChanges + took))
    timed import
    totalImport=$((totalImport + took))
done
# The last import left the twelve files in place, byte for byte.
for slot in "${slots[@]}"; do
    cmp -s "$work/$slot.mp3" "$work/game/data/music/${stems[slot]}.mus" ||
        { echo "bench: slot $slot does not hold its file after the import" >&2; exit 1; }
done
awk -v c="$totalChanges" -v i="$totalImport" -v n="$rounds" -v k="$listed" 'BEGIN {
    printf "import of a %d-slot pack: %.1f ms; %d single changes: %.1f ms (%d rounds each)\n",
        k, i / n / 1e6, k, c / n / 1e6, n
    printf "ratio %.3f (target <= 1.3)\n", i / c }'
