#!/usr/bin/env bash
# Builds the native Windows programs with Debian's mingw-w64 cross compiler, installing it when it
# is missing: BUILD-FOLDER/bin/grvx3-soundtrack-editor.exe and grvx3-soundtrack.exe, statically
# linked, so nothing need be shipped beside them but readme.txt.
# Usage: scripts/build-win.sh [BUILD-FOLDER] [CMAKE-ARGUMENT...]   (default build-win)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64 nasm

build=${1:-build-win}
[ $# -gt 0 ] && shift
scripts/build.sh windows "$build" "$@"
