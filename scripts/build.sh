#!/usr/bin/env bash
# Configures and builds one build folder. Usage: scripts/build.sh BUILD-DIR [CMAKE-ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel
