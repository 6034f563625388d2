#!/usr/bin/env bash
# Measures the audio converter on long files: for each source format, a file of MINUTES minutes
# (10 unless given) of pink noise under a sine chord, converted to the game's MP3 form (44.1 kHz
# stereo, 128 kbit/s) once as it is and once brought to a loudness; then the lossless gain change
# and a measurement of a long MP3. Prints the time against the playing time and the peak memory
# (resident set) of each, with the targets: well under the playing time, under 64 MB.
#
# Usage: bench/convert.sh [BUILD-DIR] [MINUTES]   (defaults: build, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
minutes=${2:-10}
bin=$build/bin/convert_bench
scripts/install-deps.sh time
[ -x "$bin" ] || { echo "bench: build $build first (missing $bin)" >&2; exit 1; }

work=$(mktemp -d "$build/convert-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
seconds=$((minutes * 60))
signal="anoisesrc=c=pink:a=0.08:r=48000:d=$seconds:seed=1,volume=1[n];sine=f=220:r=48000:d=$seconds[a];sine=f=277:r=48000:d=$seconds[b];[n][a][b]amix=inputs=3"

printf '%-8s %-8s %9s %9s %8s %9s\n' format pass seconds playing ratio "peak MB"
run() { # FORMAT PASS COMMAND...
    local format=$1 pass=$2
    shift 2
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >"$work/out" ||
        { echo "bench: $format $pass failed: $(cat "$work/out")" >&2; exit 1; }
    local took rss
    took=$(awk '{ print $2 }' "$work/out")
    rss=$(cat "$work/rss")
    awk -v f="$format" -v p="$pass" -v t="$took" -v s="$seconds" -v m="$rss" \
        'BEGIN { printf "%-8s %-8s %9.2f %9d %8.4f %9.1f\n", f, p, t, s, t / s, m / 1024 }'
}

for kind in flac:flac ogg:libvorbis opus:libopus m4a:aac wav:pcm_s16le aiff:pcm_s16be mp3:libmp3lame; do
    extension=${kind%%:*}
    codec=${kind#*:}
    source=$work/long.$extension
    ffmpeg -nostdin -v error -y -filter_complex "$signal" -ac 2 -c:a "$codec" "$source"
    run "$extension" convert "$bin" convert "$source" "$work/out.mp3" 44100 2 128
    run "$extension" loudness "$bin" convert "$source" "$work/out.mp3" 44100 2 128 -16
    if [ "$extension" = mp3 ]; then
        run "$extension" shift "$bin" shift "$source" "$work/shifted.mp3" -3
        run "$extension" measure "$bin" measure "$source"
    fi
    rm -f "$source"
done
echo "targets: ratio well under 1 (conversion faster than playing); peak memory under 64 MB"
