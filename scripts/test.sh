#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a Release build and an address and
# undefined-behaviour sanitizer build, with warnings as errors, and a check of the formatting; the
# native Windows programs built with mingw-w64 and tested under Wine; the .deb, the portable Linux
# tarball and the Windows zip built and checked as installed; then runs each fuzz target for a
# minute (half a minute on fewer than four cores). Switches leave out the Windows and the fuzzing
# stages for a quicker run; CI gives none, so it runs everything.
set -euo pipefail
cd "$(dirname "$0")/.."
# Wine and xdotool carry a file name outside ASCII only in a UTF-8 locale, and a fresh machine sets
# none; C.UTF-8 is part of Debian's libc, so every run has it whatever the caller's locale is.
export LC_ALL=C.UTF-8

Usage() {
    cat <<'USAGE'
Usage: scripts/test.sh [--no-windows] [--no-fuzz]
Checks the formatting, then builds and tests the Release and the sanitizer builds, the Windows
programs under Wine, the packages (scripts/package.sh) and, last, fuzzes each target for a minute
(half a minute on fewer than four cores).
  --no-windows  leave out the Windows programs' build, their tests under Wine and their zip
  --no-fuzz     leave out the fuzzing
  --help        show this and stop
USAGE
}

windows=yes
fuzz=yes
for argument in "$@"; do
    case $argument in
        --no-windows) windows=no ;;
        --no-fuzz) fuzz=no ;;
        -h | --help) Usage; exit 0 ;;
        *) echo "scripts/test.sh: unknown argument '$argument'" >&2; Usage >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh

jobs=$(nproc)
echo "== formatting"
scripts/check-format.sh

echo "== Release build"
scripts/build.sh release
ctest --preset release --parallel "$jobs"

echo "== address and undefined-behaviour sanitizers"
# The preset leaves out the tests labelled slow (the program killed over 200 MB copies), which ran
# in the Release build already.
scripts/build.sh asan
ctest --preset asan --parallel "$jobs"

if [ "$windows" = yes ]; then
    echo "== the Windows programs, built with mingw-w64 and tested under Wine"
    scripts/test-win.sh build-win
else
    echo "== the Windows programs: left out (--no-windows)"
fi

# The packages a player installs, built from the sources as they are and checked as installed:
# the .deb unpacked and run, with lintian over it, the portable Linux tarball run in a minimal
# system, and the Windows zip run in a fresh Wine prefix.
echo "== the packages"
begun=$(date +%s)
if [ "$windows" = yes ]; then
    scripts/package.sh --jobs "$jobs" --windows-build build-win
else
    scripts/package.sh --jobs "$jobs" --no-windows
fi
tests/app/DebPackageTest.sh dist/grvx3-soundtrack-editor_*.deb .
# The portable build in a minimal system of the base libraries alone (as root; left out otherwise).
tests/app/PortableTarballTest.sh dist/grvx3-soundtrack-editor-*-linux-x86_64.tar.gz . \
    build-pkg/portable-screenshot.png
if [ "$windows" = yes ]; then
    xvfb-run -a -s '-screen 0 1024x768x24' \
        bash tests/app/WindowsZipTest.sh dist/grvx3-soundtrack-editor-*-windows-x64.zip .
fi
echo "Packages (build and checks): $(( $(date +%s) - begun )) s"

if [ "$fuzz" = yes ]; then
    # The targets run as many at a time as there are cores: a minute each where four or more run
    # side by side, half a minute each on fewer, so that a machine of two cores is not held for
    # seven minutes by them alone.
    fuzzSeconds=60
    [ "$jobs" -ge 4 ] || fuzzSeconds=30
    echo "== fuzzing, $fuzzSeconds s a target"
    scripts/fuzz.sh "$fuzzSeconds"
else
    echo "== fuzzing: left out (--no-fuzz)"
fi
