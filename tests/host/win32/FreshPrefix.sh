#!/usr/bin/env bash
# Runs tests of a Windows test program in a Wine prefix of its own, booted here as a new user's
# is: without the fonts that scripts/test-win.sh links into the tests' prefix, so a window is
# drawn in Wine's stand-in for its font, and with --no-sound with the audio driver set to none,
# so that the system counts no sound output at all; with --dpi N the display is at N dots per
# inch. The tests must run and pass; one that skips itself, or a filter that finds none, fails.
# Usage: FreshPrefix.sh WINE WORK-FOLDER [--no-sound] [--dpi N] TESTS GTEST-FILTER
# (exit 77: skipped)
set -uo pipefail
wine=$1 work=$2
shift 2
noSound=0 dpi=
while [ $# -gt 2 ]; do
    case $1 in
        --no-sound) noSound=1; shift ;;
        --dpi) dpi=$2; shift 2 ;;
        *) break ;;
    esac
done
tests=$1 filter=$2
[ -n "${WINEPREFIX:-}" ] || { echo "skipped: no Wine prefix (run through scripts/test-win.sh)"; exit 77; }

fail() { echo "FAILED: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"
export WINEPREFIX="$work/prefix"
# The prefix's own server goes with the test, whatever way it ends.
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true' EXIT
# Booted away from the display, where its progress window would take the focus from the window
# tests' windows; its server, whose desktop has no display, is ended before the tests start.
timeout 300 env -u DISPLAY "$wine" wineboot -i >/dev/null 2>&1 || fail "the Wine prefix did not boot"
timeout 30 wineserver -k >/dev/null 2>&1
timeout 30 wineserver -w >/dev/null 2>&1
# Without a window manager an unmanaged window closes at once instead of after a wait.
timeout 60 "$wine" reg.exe add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
    fail "the prefix's windows could not be made unmanaged"
if [ "$noSound" = 1 ]; then
    timeout 60 "$wine" reg.exe add 'HKCU\Software\Wine\Drivers' /v Audio /d "" /f >/dev/null 2>&1 ||
        fail "the audio driver could not be set to none"
    export GRVX3_TEST_NO_SOUND_OUTPUT=1
fi
if [ -n "$dpi" ]; then
    timeout 60 "$wine" reg.exe add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$dpi" /f >/dev/null 2>&1 || fail "the display could not be set to $dpi dpi"
    # The window's tests check that the window saw it.
    export GRVX3_TEST_DPI=$dpi
fi
out=$(timeout 120 "$wine" "$tests" --gtest_filter="$filter" 2>&1 | tr -d '\r')
status=$?
grep -v -e GStreamer -e '^$' -e 'ALSA lib' <<<"$out"
[ "$status" -eq 0 ] || fail "the tests in a fresh prefix ended with $status"
grep -q '^\[  PASSED  \] [1-9][0-9]* test' <<<"$out" || fail "no test ran in the fresh prefix"
grep -q '^\[  SKIPPED \]' <<<"$out" && fail "a test in the fresh prefix skipped itself"
exit 0
