#!/usr/bin/env bash
# Installs the build into a temporary prefix as a Linux desktop program and checks the result:
# both programs, the readme where the window finds it, a valid desktop entry and AppStream
# metainfo, the icon in the hicolor theme; then runs the installed programs.
# Usage: InstallTest.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=net.grvx3.SoundtrackEditor
fail() { echo "FAILED: $*" >&2; exit 1; }
for file in bin/grvx3-soundtrack bin/grvx3-soundtrack-editor \
    share/grvx3-soundtrack-editor/readme.txt share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/32x32/apps/$id.png; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/grvx3-soundtrack-editor" ] || fail "the editor is not executable"
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

# The installed programs run like the built ones: the command-line program names the catalogue,
# and the window starts on a game folder and stays up until it is stopped.
"$prefix/bin/grvx3-soundtrack" catalogue | grep -q "^ *20 " || fail "the installed catalogue"
work="$prefix/work"
mkdir -p "$work"
"$source/scripts/make-game-folder.sh" "$work/game" >/dev/null
export XDG_CONFIG_HOME="$work/config"
"$prefix/bin/grvx3-soundtrack" game-folder "$work/game" >/dev/null
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/grvx3-soundtrack-editor" || status=$?
[ "$status" -eq 124 ] || fail "the installed editor ended with status $status instead of running"
echo "installed and validated"
