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
timeout 60 "$wine" reg.exe add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
trap 'timeout 60 "$wine" reg.exe delete "$key" /v LogPixels /f >/dev/null 2>&1' EXIT
# The tests check that the window saw this DPI, so a value Wine ignored cannot pass unnoticed.
GRVX3_TEST_DPI=$dpi timeout 100 "$wine" "$tests" \
    --gtest_filter='WinFormViewTest.TheWindowHas*:WinFormViewTest.Labels*:WinFormViewTest.EveryText*:WinFormViewTest.TheMenuKey*'
