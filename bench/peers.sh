#!/usr/bin/env bash
# Measures change, list and loudness against peers run in the same run, taking turns run by run so
# that whatever else the machine does falls on both alike, and prints each pair's median ratio
# with its target:
# - change of a 300 KB MP3, loudness matching off, against the same program copied to a folder
#   without the converter module beside it, and against cp + sync + mv + sync of the music folder;
# - change of a 100 MB MP3 against the same shell replace;
# - change with loudness matching on of a 4-minute MP3 far quieter than the stock track, whose
#   gains the program shifts, against FFmpeg's ebur128 filter over the file (with and without the
#   true peak) followed by the same shell replace;
# - list of a game folder spelt in upper case with 5,000 other files in its music folder, against
#   list of the same folder spelt in lower case;
# - loudness --json over the 20 slots against FFmpeg's ebur128 filter over the same 20 files, run
#   as many at a time as the program measures at once (the processors it may use, at most 8).
# Every command is checked once before it is timed, and every timed run must succeed too.
#
# Usage: bench/peers.sh [BUILD-DIR] [RUNS]   (defaults: build, 10)
#   Run it under taskset -c 0,1 to measure a machine of 2 processors.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
runs=${2:-10}
cli=$build/bin/grvx3-soundtrack
[ -x "$cli" ] && [ -f "$build/bin/grvx3-audio.so" ] || {
    echo "bench: build $build first (missing $cli or its module)" >&2
    exit 1
}
scripts/install-deps.sh ffmpeg >/dev/null

work=$(mktemp -d "$build/peers-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
. bench/mp3-data.sh
IFS=, read -r -a stems < data/TrackStems.txt || [ ${#stems[@]} -ge 20 ] || {
    echo "bench: cannot read data/TrackStems.txt" >&2
    exit 1
}

# The same program without its module: a folder of its own, with no library folder beside it.
mkdir -p "$work/bare/bin"
cp "$cli" "$work/bare/bin/"
bare=$work/bare/bin/grvx3-soundtrack

# Game folders of real audio, one for change and one for loudness, whose slots change leaves alone.
scripts/make-game-folder.sh "$work/game" --audio tests/data/tone.mp3 >/dev/null
music=$work/game/data/music
scripts/make-game-folder.sh "$work/loud" --audio tests/data/tone.mp3 >/dev/null
loud=$work/loud/data/music
# Every slot gets a backup where it has none, so that each has a stock track to measure.
for stem in "${stems[@]}"; do
    [ -e "$loud/$stem.orig.mus" ] || cp "$loud/$stem.mus" "$loud/$stem.orig.mus"
done
mp3_data "$work/small.mp3" 300000 "Bench Small" "Bench Artist"
mp3_data "$work/big.mp3" 100000000 "Bench Big" "Bench Artist"
ffmpeg -nostdin -v error -f lavfi -i "sine=f=330:r=44100:d=240" -af volume=0.05 -ac 2 \
    -c:a libmp3lame -b:a 128k -id3v2_version 3 -metadata title="Bench Quiet" \
    -metadata artist="Bench Artist" "$work/quiet.mp3"
slot=5
target=$music/${stems[$((slot - 1))]}.mus
replace() { # FILE [FILTER]: the shell's crash-safe replace of the slot's file, after measuring
    # the file with FILTER when one is given
    local measure=
    [ $# -lt 2 ] || measure="ffmpeg -nostdin -hide_banner -nostats -v error -i $1 -af $2 -f null - && "
    echo "sh -c '${measure}cp $1 $music/copy.tmp && sync $music/copy.tmp && mv $music/copy.tmp $target && sync $music'"
}

# The upper-case game folder and its lower-case twin, each with 5,000 other files.
for spelling in upper lower; do
    game=$work/$spelling
    scripts/make-game-folder.sh "$game" --size 20000 --bench >/dev/null
    for ((i = 0; i < 5000; i++)); do : >"$game/data/music/other$i.dat"; done
done
mv "$work/upper/data/music" "$work/upper/data/MUSIC"
mv "$work/upper/data" "$work/upper/DATA"
for file in "$work/upper/DATA/MUSIC/"*.mus; do
    name=${file##*/}
    mv "$file" "$work/upper/DATA/MUSIC/${name^^}"
done

workers=$(nproc)
[ "$workers" -le 8 ] || workers=8
# xargs hands ffmpeg one file a line of its input, the 20 music files, with -P of them at once:
# the filter as it is, and with the true peak that the program measures as well.
ebur128="xargs -P $workers -I{} ffmpeg -nostdin -hide_banner -nostats -v error -i {} -af ebur128 -f null -"
truePeak="xargs -P $workers -I{} ffmpeg -nostdin -hide_banner -nostats -v error -i {} -af ebur128=peak=true -f null -"
for stem in "${stems[@]}"; do echo "$loud/$stem.mus"; done >"$work/music-files"
[ "$(wc -l <"$work/music-files")" -eq 20 ] || { echo "bench: expected 20 music files" >&2; exit 1; }

python3 - "$runs" "$workers" <<PY
import os, shlex, statistics, subprocess, sys, time

runs, workers = int(sys.argv[1]), int(sys.argv[2])
files = open("$work/music-files").read()

def once(command, stdin=None):
    begun = time.perf_counter_ns()
    done = subprocess.run(shlex.split(command), input=stdin, capture_output=True, text=True)
    took = (time.perf_counter_ns() - begun) / 1e6
    if done.returncode != 0:
        sys.exit(f"bench: {command} failed (exit status {done.returncode}): {done.stderr[-500:]}")
    return took, done.stdout

def pair(name, a, b, target, stdin_b=None, check=None):
    for command, stdin in ((a, None), (b, stdin_b)):
        _, out = once(command, stdin)  # the check before timing, and a warm-up
        if check and command == a:
            check(out)
    ta, tb, ratios = [], [], []
    for run in range(runs):
        order = [(a, None, ta), (b, stdin_b, tb)]
        if run % 2:
            order.reverse()
        for command, stdin, times in order:
            times.append(once(command, stdin)[0])
        ratios.append(ta[-1] / tb[-1])
    ratio = statistics.median(ratios)
    print(f"{name:44s} {ratio:6.3f}  target <= {target:<5} {'PASS' if ratio <= target else 'FAIL'}"
          f"  (medians {statistics.median(ta):.1f} ms vs {statistics.median(tb):.1f} ms)")

def names(out):
    if out.count("\n") < 21:
        sys.exit("bench: list printed fewer than 20 rows")

def shifted(out):
    if "The new track plays at" not in out:
        sys.exit("bench: change --loudness on reported no matched loudness: " + out)

def lines20(out):
    if out.count('"slot"') != 20:
        sys.exit("bench: loudness --json reported fewer than 20 slots")

print(f"processors {os.cpu_count()} (usable {len(os.sched_getaffinity(0))}), {runs} runs a pair, "
      f"load {os.getloadavg()[0]:.1f}")
small = "$cli change $slot $work/small.mp3 --loudness off --game-folder $work/game"
pair("change 300 KB / without the module", small,
     "$bare change $slot $work/small.mp3 --loudness off --game-folder $work/game", 1.5)
pair("change 300 KB / cp+sync+mv+sync", small, """$(replace "$work/small.mp3")""", 1.5)
pair("change 100 MB / cp+sync+mv+sync",
     "$cli change $slot $work/big.mp3 --loudness off --game-folder $work/game",
     """$(replace "$work/big.mp3")""", 1.05)
# The stock track's figure is kept after the check run, so each run measures the chosen file,
# shifts its gains and replaces the slot's file, as the peer does.
matched = "$cli change $slot $work/quiet.mp3 --loudness on --game-folder $work/game"
pair("matched shift, 4 min / ebur128+replace", matched,
     """$(replace "$work/quiet.mp3" ebur128)""", 1.2, check=shifted)
pair("matched shift, 4 min / peak=true+replace", matched,
     """$(replace "$work/quiet.mp3" ebur128=peak=true)""", 1.2, check=shifted)
pair("list, UPPER-CASE / lower-case, 5,000 others", "$cli list --game-folder $work/upper",
     "$cli list --game-folder $work/lower", 2, check=names)
# After its check run the program has kept the stock tracks' figures, so it measures the 20
# music files, as the peers do.
loudness = "$cli loudness --json --game-folder $work/loud"
pair(f"loudness --json / ebur128, {workers} at a time", loudness, "$ebur128", 1.3,
     stdin_b=files, check=lines20)
pair(f"loudness --json / ebur128=peak=true", loudness, "$truePeak", 1.3, stdin_b=files,
     check=lines20)
PY
