#!/usr/bin/env bash
# Measures the window's start against a minimal Qt Widgets program that shows an empty window:
# each program runs from its start until its window's first frame is on the screen (painted,
# flushed to the X server and taken in by it, which a round trip to the server confirms), then
# ends at once; both wait for that frame with the same watch (ui/qt/FirstFrame.h). Both run under
# one Xvfb server in the same run, in rounds, and the ratio of the medians is printed with its
# target (at most 1.2). The editor starts on a demo game install of 20 real MP3 files with its own
# settings store.
#
# An earlier build given as a second folder is measured in the same rounds, with its own peer, as
# a comparison (for a build from before the first-frame watch: until its programs quit).
#
# Usage: bench/window.sh [BUILD-DIR [EARLIER-BUILD-DIR]]   (default BUILD-DIR: build)
#   RUNS (default 60): runs of each program a round; ROUNDS (default 3): rounds
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$(cd "${1:-build}" && pwd)")
[ $# -ge 2 ] && builds+=("$(cd "$2" && pwd)")
scripts/install-deps.sh hyperfine xvfb xauth
for build in "${builds[@]}"; do
    for program in editor_probe minimal_window grvx3-soundtrack; do
        [ -x "$build/bin/$program" ] || {
            echo "bench: build $build first (missing $program)" >&2
            exit 1
        }
    done
done

work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
scripts/make-game-folder.sh "$work/game" --audio tests/data/tone.mp3 >/dev/null
export XDG_CONFIG_HOME=$work/config
"${builds[0]}/bin/grvx3-soundtrack" game-folder "$work/game" >/dev/null

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb

commands=()
for build in "${builds[@]}"; do
    commands+=("$build/bin/minimal_window" "$build/bin/editor_probe --quit")
done
for ((round = 1; round <= ${ROUNDS:-3}; round++)); do
    hyperfine --warmup 3 --runs "${RUNS:-60}" -N --export-json "$work/round-$round.json" \
        "${commands[@]}" >/dev/null
done
python3 - "${builds[@]}" "$work"/round-*.json <<'PY'
import json, statistics, sys
builds = [b for b in sys.argv[1:] if not b.endswith(".json")]
rounds = [json.load(open(f))["results"] for f in sys.argv[1 + len(builds):]]

def spread(times):
    q1, median, q3 = statistics.quantiles(times, n=4)
    return median, q1, q3

for b, build in enumerate(builds):
    print(f"{build}:")
    for r, results in enumerate(rounds, 1):
        minimal, editor = (spread([t * 1000 for t in x["times"]]) for x in results[2 * b:2 * b + 2])
        print(f"  round {r}: editor {editor[0]:.1f} ms (quartiles {editor[1]:.1f}-{editor[2]:.1f}), "
              f"minimal Qt window {minimal[0]:.1f} ms ({minimal[1]:.1f}-{minimal[2]:.1f}); "
              f"ratio {editor[0] / minimal[0]:.2f} (target <= 1.2)")
PY
