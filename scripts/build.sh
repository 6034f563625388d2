#!/usr/bin/env bash
# Configures and builds one of the presets of CMakePresets.json, in the preset's own folder or in
# FOLDER: release (build/), asan (build-asan/), windows (build-win/), fuzz (build-fuzz/) and
# package (build-pkg/). Usage: scripts/build.sh PRESET [FOLDER] [CMAKE-ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/build.sh PRESET [FOLDER] [CMAKE-ARG...]}
shift
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    folder=$1
    shift
    cmake --preset "$preset" -B "$folder" "$@" >/dev/null
    cmake --build "$folder" --parallel
else
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" --parallel
fi
