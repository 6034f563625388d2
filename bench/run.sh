#!/usr/bin/env bash
# Measures the command-line program against public peers measured in the same run and prints
# ratios with their targets: the speed of list against Debian's id3v2 tagger and against a
# system-call floor, the bytes list reads from the music files against the bytes naming needs,
# the speed of change against a plain copy flushed to disk, and the peak memory of list.
#
# Usage: bench/run.sh [BUILD-DIR]   (default BUILD-DIR: build)
# Exit status: 0 when every measurement was made, whether or not its target was met; non-zero
# when a measurement could not be made.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
bin=$build/bin/grvx3-soundtrack

die() {
    echo "bench: $*" >&2
    exit 1
}

# Hyperfine runs the commands without a shell and splits them into words itself, so a path with
# blanks or quotes would be split wrongly; such a path is refused rather than half-measured.
case $build in
    *[!A-Za-z0-9_./+-]*) die "the build folder path must use only letters, digits and _ . / + -: $build" ;;
esac

# The tools come from Debian's packages and are installed only when missing, together with what
# the build needs.
scripts/install-deps.sh id3v2 hyperfine time strace gcc

# The program is built only when it is missing, so the benchmark times the build the caller
# already has.
if [ ! -x "$bin" ]; then
    echo "Building $bin"
    scripts/build.sh release "$build"
fi
[ -x "$bin" ] || die "no program at $bin after the build"

# Everything the run makes lives in one folder on the same disk as the build, so copies and
# renames stay on one file system, and the folder goes away however the script ends.
tmp=$build/bench-tmp
rm -rf "$tmp"
mkdir -p "$tmp"
trap 'rm -rf "$tmp"' EXIT

game=$tmp/game
music=$game/data/music
scripts/make-game-folder.sh "$game" --size 10000000 --bench >/dev/null
files=("$music"/*.mus)
[ ${#files[@]} -eq 20 ] || die "expected 20 music files in $music, found ${#files[@]}"
paths="${files[*]}"

floor=$tmp/floor
gcc -O2 -o "$floor" bench/floor.c

# Each command is run once before timing, so a failure shows up as a failure and not as a
# suspiciously fast time.
rows=$("$bin" list --game-folder "$game") || die "list failed (exit status $?)"
# The first line is the table's header.
[ "$(printf '%s\n' "$rows" | tail -n +2 | grep -c .)" -ge 20 ] || die "list printed fewer than 20 rows"
# shellcheck disable=SC2086 # the 20 paths are meant to become 20 words
id3v2 -l $paths >/dev/null || die "id3v2 -l failed"
# shellcheck disable=SC2086
"$floor" $paths || die "the floor program failed"

# CSV exports are read with awk, because python3 and jq may be missing on a minimal system.
mean_of() { # CSV-FILE COMMAND-NAME
    awk -F, -v name="$2" 'NR > 1 && $1 == name { print $2; found = 1 } END { exit !found }' "$1" ||
        die "no mean for $2 in $1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) exit 1; printf "%.3f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "PASS" : "FAIL") }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.3f ms", s * 1000 }'; }

echo
echo "== list: the program against id3v2 -l and the floor, all 20 files in one process each"
hyperfine -N --warmup 10 --min-runs 50 --output=null \
    --export-json "$build/bench-list.json" --export-csv "$tmp/list.csv" \
    -n list "$bin list --game-folder $game" \
    -n id3v2 "id3v2 -l $paths" \
    -n floor "$floor $paths"
list_mean=$(mean_of "$tmp/list.csv" list)
id3v2_mean=$(mean_of "$tmp/list.csv" id3v2)
floor_mean=$(mean_of "$tmp/list.csv" floor)
list_vs_id3v2=$(ratio "$list_mean" "$id3v2_mean")
list_vs_floor=$(ratio "$list_mean" "$floor_mean")

echo
echo "== bytes list reads from the music files"
# strace -y names the file behind every descriptor, so reads of the music files can be picked
# out by path without following descriptors from openat to close; -s 0 keeps the buffers out of
# the trace. mmap is traced too, because a mapped file would be read without any read call.
trace=$tmp/list.strace
strace -f -y -s 0 -e trace=openat,read,pread64,readv,preadv,preadv2,mmap -o "$trace" \
    "$bin" list --game-folder "$game" >/dev/null || die "list failed under strace"
# A call that another thread interrupts is split into an "unfinished" line and a "resumed" line;
# the byte count is on the second, so the first one marks the thread as owing a count.
read -r read_total read_calls mus_opens mus_maps < <(awk '
    function result(line) { sub(/.*\) = /, "", line); split(line, w, " "); return w[1] }
    $2 ~ /^(read|pread64|readv|preadv|preadv2)\([0-9]+<[^>]*\.mus>/ {
        if ($0 ~ /<unfinished \.\.\.>$/) { owing[$1] = 1; next }
        n = result($0); if (n ~ /^[0-9]+$/) { total += n; calls++ }; next
    }
    $2 ~ /^<\.\.\.$/ && $3 ~ /^(read|pread64|readv|preadv|preadv2)$/ && owing[$1] {
        delete owing[$1]; n = result($0); if (n ~ /^[0-9]+$/) { total += n; calls++ }; next
    }
    $2 ~ /^openat\(/ && $0 ~ /\.mus", / { opens++ }
    $2 ~ /^mmap\(/ && $0 ~ /[0-9]+<[^>]*\.mus>/ { maps++ }
    END { printf "%d %d %d %d\n", total, calls, opens, maps }' "$trace")
[ "$mus_opens" -ge 20 ] || die "the trace shows $mus_opens openat calls on music files, expected 20 or more"
[ "$read_calls" -gt 0 ] || [ "$mus_maps" -gt 0 ] || die "the trace shows no reads of music files; is its format unexpected?"
[ "$mus_maps" -eq 0 ] || echo "note: list maps $mus_maps music files; mapped bytes are not counted"

# What naming needs from each file: the 10-byte header; for a file that starts with "ID3", the tag
# body whose size is in header bytes 7 to 10; and the 128-byte trailer where the ID3v1 tag lies.
needed_total=0
for f in "${files[@]}"; do
    size=$(stat -c %s "$f")
    read -r b0 b1 b2 _ _ _ b6 b7 b8 b9 < <(od -An -v -tu1 -N10 "$f")
    need=10
    if [ "$b0" -eq 73 ] && [ "$b1" -eq 68 ] && [ "$b2" -eq 51 ]; then
        need=$((need + b6 * 2097152 + b7 * 16384 + b8 * 128 + b9))
    fi
    if [ "$size" -ge 128 ]; then
        need=$((need + 128))
    fi
    needed_total=$((needed_total + need))
done
bytes_verdict=$([ "$read_total" -le "$needed_total" ] && echo PASS || echo FAIL)
echo "list read $read_total bytes in $read_calls calls from $mus_opens opened music files; naming needs $needed_total"

echo
echo "== change: replacing slot 5 with a 100 MB file against cp + sync of the same file"
# The replacement is 100 MB of real MP3 frames, which change takes as MP3 audio, behind a small
# ID3v2.3 tag built here with title and artist, so the program names it from the tag and has no
# reason to stamp it.
big=$tmp/big.mp3
. bench/mp3-data.sh
mp3_data "$big" 100000000 "Bench Replacement" "Bench Artist"

# The stem list is one line without a final line break, so read reports end of file on success.
IFS=, read -r -a stems < data/TrackStems.txt || [ ${#stems[@]} -ge 20 ] || die "cannot read data/TrackStems.txt"
slot=5
stem=${stems[$((slot - 1))]}
target=$music/$stem.mus
original=$tmp/slot$slot.original
cp "$target" "$original"
sync

# One change before timing proves that it succeeds, that it leaves exactly the replacement's
# bytes in the slot (no stamp), and that it makes no backup or leftover file, because the bench
# slot does not have the stock size; so every timed run does the same work.
before=$(ls "$music")
"$bin" change "$slot" "$big" --game-folder "$game" >/dev/null ||
    die "change $slot $big failed (exit status $?)"
after=$(ls "$music")
[ "$before" = "$after" ] || die "change left other files in $music: $(printf '%s\n' "$after" | grep -vxF "$before" | tr '\n' ' ')"
cmp -s "$big" "$target" || die "after change, $target is not a byte copy of the replacement"
echo "Checked once: change exits 0, no backup is made (ls $music shows the same $(printf '%s\n' "$after" | wc -l) files) and the slot holds the replacement's bytes."

# The prepare steps put the slot back and remove the copy, then flush, so each timed run starts
# from the same state with nothing else waiting to be written to disk.
hyperfine -N --warmup 2 --runs 20 --output=null \
    --export-json "$build/bench-change.json" --export-csv "$tmp/change.csv" \
    --prepare "sh -c 'cp $original $target && sync'" \
    -n change "$bin change $slot $big --game-folder $game" \
    --prepare "sh -c 'rm -f $game/copy.mus && sync'" \
    -n cp+sync "sh -c 'cp $big $game/copy.mus && sync $game/copy.mus'"
change_mean=$(mean_of "$tmp/change.csv" change)
cp_mean=$(mean_of "$tmp/change.csv" cp+sync)
change_vs_cp=$(ratio "$change_mean" "$cp_mean")
cp "$original" "$target"

echo
echo "== peak memory of list and of id3v2 -l"
peak_rss() { # COMMAND...: prints the maximum resident set size in KiB
    /usr/bin/time -v -o "$tmp/time.txt" "$@" >/dev/null || die "$1 failed under /usr/bin/time"
    awk -F': *' '/Maximum resident set size/ { print $2 }' "$tmp/time.txt"
}
list_rss=$(peak_rss "$bin" list --game-folder "$game")
# shellcheck disable=SC2086
id3v2_rss=$(peak_rss id3v2 -l $paths)

summary=$(
    printf '== summary (ratios against peers measured in this run)\n'
    printf 'machine               nproc %s, kernel %s\n' "$(nproc)" "$(uname -r)"
    printf 'list / id3v2 -l       %-7s target <= 0.5   %s  (means %s vs %s)\n' \
        "$list_vs_id3v2" "$(verdict "$list_vs_id3v2" 0.5)" "$(ms "$list_mean")" "$(ms "$id3v2_mean")"
    printf 'list / floor          %-7s target <= 3     %s  (means %s vs %s)\n' \
        "$list_vs_floor" "$(verdict "$list_vs_floor" 3)" "$(ms "$list_mean")" "$(ms "$floor_mean")"
    printf 'list bytes read       %s of %s needed    %s  (%s read calls on music files)\n' \
        "$read_total" "$needed_total" "$bytes_verdict" "$read_calls"
    printf 'change / cp+sync      %-7s target <= 1.1   %s  (means %s vs %s, 100 MB)\n' \
        "$change_vs_cp" "$(verdict "$change_vs_cp" 1.1)" "$(ms "$change_mean")" "$(ms "$cp_mean")"
    printf 'peak RSS list         %s KiB  (id3v2 -l: %s KiB)\n' "$list_rss" "$id3v2_rss"
)
echo
printf '%s\n' "$summary" | tee "$build/bench-summary.txt"
