#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo game folder under build/ and shows its track
# list with the command-line program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
scripts/make-game-folder.sh build/demo-game
echo
build/bin/grvx3-soundtrack list --game-folder build/demo-game
