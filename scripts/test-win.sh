#!/usr/bin/env bash
# Builds the native Windows programs with Debian's mingw-w64 cross compiler into build-win/ and
# runs their tests under Wine, inside one Xvfb display so that windows can appear.
# Usage: scripts/test-win.sh [BUILD-FOLDER] [CTEST-ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
# Wine carries a file name outside ASCII only in a UTF-8 locale (scripts/test.sh).
export LC_ALL=C.UTF-8
# Wine's MPEGVideo device needs both GStreamer plugin sets to open an MP3. fonts-wine holds
# Wine's own "MS Sans Serif", with the design font's widths.
scripts/install-deps.sh wine64 wine gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
    xvfb xauth xdotool fonts-wine

build=${1:-build-win}
[ $# -gt 0 ] && shift
begun=$(date +%s)
scripts/build-win.sh "$build"
echo "Windows build: $(( $(date +%s) - begun )) s"

# Wine gets a prefix and a home of its own in the build folder: nothing of the user's is touched.
# The home's ALSA configuration sends sound nowhere, so that the preview device opens on a
# machine without a sound card.
root=$(cd "$build" && pwd)
export WINEPREFIX="$root/wine-prefix" WINEARCH=win64 WINEDEBUG=-all HOME="$root/wine-home"
mkdir -p "$WINEPREFIX" "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
export GRVX3_CTEST_ARGS="$*"

status=0
xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
    set -u
    wineserver=/usr/lib/wine/wineserver
    # A persistent server, started under this display, with the prefix booted once: each test then
    # starts in a moment, and no service of Wine holds CTest'"'"'s output open.
    timeout 60 "$wineserver" -p
    timeout 300 wine wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
    # The prefix names "MS Sans Serif" as sserife.fon in its Fonts folder, where this Wine build
    # looks for it, but fonts-wine puts the files in Wine'"'"'s data folder: they are linked in,
    # for every DPI, or the window would be drawn in a wider stand-in.
    for font in /usr/share/wine/fonts/sserif*.fon; do
        ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # Without a window manager an unmanaged window closes at once instead of after a wait.
    timeout 60 wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
    started=$(date +%s)
    # Under many programs at once Wine now and then fails to start one at all (it ends at once,
    # printing nothing); a test counts as failed only when it fails a second time too.
    ctest --test-dir "'"$build"'" --output-on-failure --parallel "$(nproc)" --timeout 120 \
        --repeat until-pass:2 $GRVX3_CTEST_ARGS
    status=$?
    echo "Windows tests under Wine: $(( $(date +%s) - started )) s"
    timeout 30 "$wineserver" -k || true
    exit $status
' || status=$?
echo "Windows part in all (build, Wine prefix, tests): $(( $(date +%s) - begun )) s"
exit $status
