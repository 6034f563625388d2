#!/usr/bin/env bash
# The window's layout, font and keyboard tests with the display at DPI dots per inch: the user's
# LogPixels, which Wine reads as each program starts, is set for the run and removed after it.
# Runs on the test display that scripts/test-win.sh sets up, alone, as the value is the prefix's.
# Usage: AtDpi.sh WINE VIEW-TESTS DPI
set -euo pipefail
wine=$1 tests=$2 dpi=$3

if [ -z "${DISPLAY:-}" ]; then
    echo "no display for the window: skipped"
    exit 77
fi
key='HKCU\Control Panel\Desktop'

# Removes the value again, so that the tests after this one see the display's own DPI. Wine now
# and then fails to start a program at all, so the removal is tried again before it counts as
# failed; each failure says which step it was, as the tests' own output cannot.
# shellcheck disable=SC2317 # run by the EXIT trap
restore() {
    local status=$?
    for _ in 1 2 3; do
        if timeout 60 "$wine" reg.exe delete "$key" /v LogPixels /f >/dev/null 2>&1; then
            exit "$status"
        fi
    done
    echo "AtDpi.sh: LogPixels could not be removed from the prefix" >&2
    exit 1
}

timeout 60 "$wine" reg.exe add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null ||
    { echo "AtDpi.sh: LogPixels could not be set to $dpi" >&2; exit 1; }
trap restore EXIT
# The tests check that the window saw this DPI, so a value Wine ignored cannot pass unnoticed.
status=0
GRVX3_TEST_DPI=$dpi timeout 100 "$wine" "$tests" \
    --gtest_filter='WinFormViewTest.TheWindowHas*:WinFormViewTest.Labels*:WinFormViewTest.EveryText*:WinFormViewTest.TheMenuKey*' ||
    status=$?
if [ "$status" != 0 ]; then
    echo "AtDpi.sh: the tests at $dpi dpi ended with status $status" >&2
fi
exit "$status"
