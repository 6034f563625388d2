#!/usr/bin/env bash
# Runs two operations of the command-line program on one slot at the same moment, many times, and
# counts the outcomes: whether the stock track survived (as the music file or as the backup),
# whether the music file is one whole file, and what the programs answered. A third round lists
# the slots while another process changes one of them back and forth, and counts names that
# belong to no file. Run it on two builds to compare them.
#
# Usage: bench/race.sh CLI [RUNS]   (default RUNS: 300)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:?usage: bench/race.sh CLI [RUNS]}")
runs=${2:-300}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=$work/game
scripts/make-game-folder.sh "$game" --size 300000 >/dev/null
IFS=, read -r -a stems < data/TrackStems.txt || true
music=$game/data/music
stem=${stems[8]}  # slot 9: a replacement whose backup holds the stock file
stock=$work/stock.mus
replacement=$work/replacement.mus
cp "$music/$stem.orig.mus" "$stock"
cp "$music/$stem.mus" "$replacement"
# change takes MP3 audio only: random bytes would be refused, and no race would happen.
. bench/mp3-data.sh
mp3_data "$work/a.mp3" 400000
mp3_data "$work/b.mp3" 500000
# Every run takes the folder's lock in turn, so each command is meant to succeed; any that fails is
# counted, and the benchmark fails after its report.
failures=0

same() { cmp -s "$1" "$2"; }

# Restore and change started together on the replaced slot.
lost=0 lostBothOk=0 torn=0
for ((i = 0; i < runs; i++)); do
    cp "$replacement" "$music/$stem.mus"
    cp "$stock" "$music/$stem.orig.mus"
    "$cli" restore 9 --game-folder "$game" >/dev/null 2>&1 & r=$!
    "$cli" change 9 "$work/a.mp3" --game-folder "$game" >/dev/null 2>&1 & c=$!
    rs=0 cs=0
    wait $r || rs=$?
    wait $c || cs=$?
    [ $rs -eq 0 ] || failures=$((failures + 1))
    [ $cs -eq 0 ] || failures=$((failures + 1))
    if ! same "$music/$stem.mus" "$stock" && ! same "$music/$stem.orig.mus" "$stock"; then
        lost=$((lost + 1))
        [ $rs -eq 0 ] && [ $cs -eq 0 ] && lostBothOk=$((lostBothOk + 1))
    fi
    # The music file is the stock file or the chosen one, whole, with or without the stamp.
    size=$(stat -c %s "$music/$stem.mus")
    if ! same "$music/$stem.mus" "$stock" &&
        ! cmp -s -n 400000 "$music/$stem.mus" "$work/a.mp3" &&
        ! same "$music/$stem.mus" "$replacement"; then
        torn=$((torn + 1))
    elif [ "$size" -lt 400000 ] && ! same "$music/$stem.mus" "$stock" &&
        ! same "$music/$stem.mus" "$replacement"; then
        torn=$((torn + 1))
    fi
done
echo "restore + change on a replaced slot, $runs runs: stock lost $lost (both exited 0: $lostBothOk), music file not whole $torn"

# Two changes started together on a stock slot.
badBackup=0
for ((i = 0; i < runs; i++)); do
    cp "$stock" "$music/$stem.mus"
    rm -f "$music/$stem.orig.mus"
    "$cli" change 9 "$work/a.mp3" --game-folder "$game" >/dev/null 2>&1 & a=$!
    "$cli" change 9 "$work/b.mp3" --game-folder "$game" >/dev/null 2>&1 & b=$!
    wait $a || failures=$((failures + 1))
    wait $b || failures=$((failures + 1))
    same "$music/$stem.orig.mus" "$stock" || badBackup=$((badBackup + 1))
done
echo "change + change on a stock slot, $runs runs: backup not the stock file $badBackup"

# Names listed while another process changes the slot and restores it, over and over.
cp "$replacement" "$music/$stem.mus"
cp "$stock" "$music/$stem.orig.mus"
(
    for ((i = 0; i < runs; i++)); do
        "$cli" change 9 "$work/a.mp3" --game-folder "$game" >/dev/null 2>&1 || exit 1
        "$cli" restore 9 --game-folder "$game" >/dev/null 2>&1 || exit 1
    done
) & loop=$!
lists=0 unknown=0
while kill -0 $loop 2>/dev/null; do
    table=$("$cli" list --game-folder "$game" 2>/dev/null) || failures=$((failures + 1))
    line=$(printf '%s\n' "$table" | grep '^09 ' || true)
    lists=$((lists + 1))
    case $line in *Unknown*) unknown=$((unknown + 1)) ;; esac
done
wait $loop || failures=$((failures + 1))
echo "list during change and restore: $lists lists, slot named Unknown $unknown"
if [ $failures -ne 0 ]; then
    echo "bench: $failures commands failed" >&2
    exit 1
fi
