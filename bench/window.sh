#!/usr/bin/env bash
# Measures the window's start against a minimal Qt Widgets program that shows an empty window:
# each program runs from its start until its window's first frame is on the screen (painted,
# flushed to the X server and taken in by it, which a round trip to the server confirms), then
# ends at once; both wait for that frame with the same watch (ui/qt/FirstFrame.h). Both run under
# one Xvfb server in the same run, taking turns run by run (so that a busy machine slows both
# alike), in rounds, and the ratio of the medians is printed with its target (at most 1.2). The
# editor starts on a demo game install of 20 real MP3 files with its own settings store.
#
# A third program, the empty window with one label of text (bench/LabelWindow.cpp), is measured
# beside them for reference: the floor of any window whose first frame shows text.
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
scripts/install-deps.sh xvfb xauth
for program in "${builds[0]}/bin/label_window" "${builds[0]}/bin/grvx3-soundtrack" \
    "${builds[@]/%//bin/editor_probe}" "${builds[@]/%//bin/minimal_window}"; do
    [ -x "$program" ] || { echo "bench: build $program first" >&2; exit 1; }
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

python3 - "${RUNS:-60}" "${ROUNDS:-3}" "${builds[@]}" <<'PY'
import os, statistics, sys, time

runs, rounds, builds = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
commands = []
for build in builds:
    commands += [[f"{build}/bin/minimal_window"], [f"{build}/bin/editor_probe", "--quit"]]
commands.append([f"{builds[0]}/bin/label_window"])
quiet = os.open(os.devnull, os.O_WRONLY)

def once(command):
    begun = time.perf_counter_ns()
    pid = os.posix_spawn(command[0], command, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, quiet, 1), (os.POSIX_SPAWN_DUP2, quiet, 2)])
    _, status = os.waitpid(pid, 0)
    ended = time.perf_counter_ns()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench: {' '.join(command)} failed")
    return (ended - begun) / 1e6

for r in range(1, rounds + 1):
    times = [[] for _ in commands]
    # The programs take turns, in an order that changes from run to run, so that whatever else
    # the machine does falls on all of them alike.
    for run in range(3 + runs):
        order = list(range(len(commands)))
        if run % 2:
            order.reverse()
        for c in order:
            t = once(commands[c])
            if run >= 3:
                times[c].append(t)
    for b, build in enumerate(builds):
        minimal, editor = (statistics.quantiles(times[c], n=4) for c in (2 * b, 2 * b + 1))
        print(f"round {r}, {build}: editor {editor[1]:.1f} ms (quartiles {editor[0]:.1f}-"
              f"{editor[2]:.1f}), minimal Qt window {minimal[1]:.1f} ms ({minimal[0]:.1f}-"
              f"{minimal[2]:.1f}), medians of {runs} runs; ratio {editor[1] / minimal[1]:.2f} "
              f"(target <= 1.2)")
    label, minimal = (statistics.median(times[c]) for c in (len(commands) - 1, 0))
    print(f"round {r}, for reference: the minimal window with one label {label:.1f} ms; ratio "
          f"{label / minimal:.2f}")
PY
