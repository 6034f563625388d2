#!/usr/bin/env bash
# Measures the Windows converter under Wine against the Linux one on the same file, in one run: a
# FLAC file of MINUTES minutes (10 unless given) of pink noise under a sine chord is changed into a
# slot of a game folder by each build's command-line program, RUNS times each (3 unless given),
# alternating, and the median times and their ratio are printed. Wine's program start is part of
# the Windows figure, as a player pays it; expect no more than that: a ratio of at most 1.3.
# Fails when a change fails.
#
# Usage: bench/wine-convert.sh [LINUX-BUILD] [WINDOWS-BUILD] [MINUTES] [RUNS]
#   (defaults: build, build-win, 10, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
linux=$(cd "${1:-build}" && pwd)
windows=$(cd "${2:-build-win}" && pwd)
minutes=${3:-10}
runs=${4:-3}
for program in "$linux/bin/grvx3-soundtrack" "$windows/bin/grvx3-soundtrack.exe"; do
    [ -x "$program" ] || { echo "bench: build $(dirname "$(dirname "$program")") first" >&2; exit 1; }
done
export LC_ALL=C.UTF-8

work=$(mktemp -d "$linux/wine-convert-bench.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
wineserver=/usr/lib/wine/wineserver
cleanup() {
    timeout 30 "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
# One persistent server over a booted prefix: each run then pays a program's start, not Wine's.
timeout 60 "$wineserver" -p
timeout 300 wine wineboot -i >/dev/null 2>&1 || { echo "bench: wineboot failed" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config

seconds=$((minutes * 60))
signal="anoisesrc=c=pink:a=0.08:r=48000:d=$seconds:seed=1,volume=1[n];sine=f=220:r=48000:d=$seconds[a];sine=f=277:r=48000:d=$seconds[b];[n][a][b]amix=inputs=3"
source=$work/long.flac
ffmpeg -nostdin -v error -y -filter_complex "$signal" -ac 2 -c:a flac "$source"
game=$work/game
scripts/make-game-folder.sh "$game" --size 200000 --audio tests/data/tone.mp3 >/dev/null
windowsPath() { printf 'Z:%s' "${1//\//\\}"; }

# Seconds a command takes, to the millisecond; fails with its output when it fails.
timed() {
    local began ended
    began=$(date +%s%N)
    "$@" >"$work/out" 2>&1 || { echo "bench: $* failed: $(cat "$work/out")" >&2; exit 1; }
    ended=$(date +%s%N)
    grep -q '^converted from FLAC' "$work/out" ||
        { echo "bench: $* converted nothing: $(cat "$work/out")" >&2; exit 1; }
    awk -v b="$began" -v e="$ended" 'BEGIN { printf "%.3f\n", (e - b) / 1e9 }'
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

: >"$work/linux" && : >"$work/windows"
for ((i = 0; i < runs; i++)); do
    timed "$linux/bin/grvx3-soundtrack" change 1 "$source" --game-folder "$game" \
        --loudness off >>"$work/linux"
    timed /usr/lib/wine/wine64 "$windows/bin/grvx3-soundtrack.exe" change 1 \
        "$(windowsPath "$source")" --game-folder "$(windowsPath "$game")" --loudness off \
        >>"$work/windows"
done
linuxSeconds=$(median <"$work/linux")
windowsSeconds=$(median <"$work/windows")
printf 'a %d-minute FLAC file into a slot, median of %d runs each\n' "$minutes" "$runs"
printf '  Linux:          %6.2f s\n' "$linuxSeconds"
printf '  Windows (Wine): %6.2f s\n' "$windowsSeconds"
awk -v w="$windowsSeconds" -v l="$linuxSeconds" \
    'BEGIN { printf "  ratio:          %6.2f (expected at most 1.3)\n", w / l }'
