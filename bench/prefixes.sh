#!/usr/bin/env bash
# How long the search of 50 Wine prefixes for the game's entry takes, with registry files of a
# fixture's size, of a fresh 64-bit prefix's size (1.7 MB) and, when one is given, copies of a
# real prefix's system.reg.
#
# Usage: bench/prefixes.sh [BUILD-DIR] [SYSTEM-REG]   (default BUILD-DIR: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --parallel 4 --target prefix_scan >/dev/null
"$build/bin/prefix_scan" 50 20000
"$build/bin/prefix_scan" 50 1700000
if [ $# -ge 2 ]; then
    "$build/bin/prefix_scan" 50 0 21 "$2"
fi
