#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo game install under build/ and starts the editor
# on it, with a settings store of its own so that your real settings are never touched. With no
# display it runs the window under Xvfb instead and writes a screenshot to build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release

demo=$PWD/build/demo-game
scripts/make-game-folder.sh "$demo" --audio tests/data/tone.mp3
export XDG_CONFIG_HOME=$PWD/build/demo-config
build/bin/grvx3-soundtrack game-folder "$demo"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/grvx3-soundtrack-editor
fi
echo "No display: the window runs under Xvfb once, for a screenshot."
xvfb-run -a -s "-screen 0 640x480x24" \
    build/bin/editor_probe --screenshot build/screenshot.png --rows --quit
echo "Screenshot: build/screenshot.png"
