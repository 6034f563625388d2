#!/usr/bin/env bash
# Measures the window's start-up against a minimal Qt Widgets program that shows an empty window,
# both under one Xvfb server in the same run, and prints the ratio with its target (at most 1.2).
# The editor starts on a demo game install of 20 real MP3 files with its own settings store.
#
# Usage: bench/window.sh [BUILD-DIR]   (default BUILD-DIR: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
scripts/install-deps.sh hyperfine xvfb xauth
for program in editor_probe minimal_window grvx3-soundtrack; do
    [ -x "$build/bin/$program" ] || { echo "bench: build $build first (missing $program)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
scripts/make-game-folder.sh "$work/game" --audio tests/data/tone.mp3 >/dev/null
export XDG_CONFIG_HOME=$work/config
"$build/bin/grvx3-soundtrack" game-folder "$work/game" >/dev/null

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb

hyperfine --warmup 3 --runs "${RUNS:-30}" -N --export-json "$work/start.json" \
    "$build/bin/minimal_window" "$build/bin/editor_probe --quit" >/dev/null
python3 - "$work/start.json" <<'PY'
import json, sys
minimal, editor = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"window start: editor {editor * 1000:.1f} ms, minimal Qt window {minimal * 1000:.1f} ms "
      f"(medians); ratio {editor / minimal:.2f} (target <= 1.2)")
PY
