#!/usr/bin/env bash
# Builds the native Windows programs with Debian's mingw-w64 cross compiler, installing it when it
# is missing: BUILD-FOLDER/bin/grvx3-soundtrack-editor.exe and grvx3-soundtrack.exe, with the
# audio converter grvx3-audio.dll and the DLLs of its libraries beside them. The libraries are
# built first by scripts/build-win-deps.sh, once for each version of their sources.
# Usage: scripts/build-win.sh [BUILD-FOLDER] [CMAKE-ARGUMENT...]   (default build-win)
set -euo pipefail
cd "$(dirname "$0")/.."
# The libraries are built with make; nasm assembles FFmpeg's x86 parts, m4 Nettle's.
scripts/install-deps.sh g++-mingw-w64-x86-64 make nasm m4

build=${1:-build-win}
[ $# -gt 0 ] && shift
deps=$(scripts/build-win-deps.sh)
scripts/build.sh windows "$build" -DGRVX3_WIN_DEPS="$deps" "$@"
