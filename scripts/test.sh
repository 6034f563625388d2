#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a Release build and an address and
# undefined-behaviour sanitizer build, with warnings as errors, and a check of the formatting; the
# native Windows programs built with mingw-w64 and tested under Wine; then runs each fuzz target
# for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
echo "== formatting"
scripts/check-format.sh

echo "== Release build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DWARNINGS_AS_ERRORS=ON
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

echo "== address and undefined-behaviour sanitizers"
# Tests labelled slow (the program killed over 200 MB copies) ran in the Release build already.
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DWARNINGS_AS_ERRORS=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600 \
    --label-exclude slow

echo "== the Windows programs, built with mingw-w64 and tested under Wine"
scripts/test-win.sh build-win

echo "== fuzzing, one minute a target"
scripts/fuzz.sh 60
