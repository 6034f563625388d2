#!/usr/bin/env bash
# The Debian package as a player gets it: its control fields and dependencies, exactly the files a
# Linux install needs, unpacked into a clean folder with dpkg -x; the unpacked programs run (the
# command-line program names a game's 20 slots, the window starts); lintian finds nothing but
# what its overrides explain and the informational tags listed below.
# Usage: DebPackageTest.sh DEB SOURCE-DIR
set -euo pipefail
deb=$(realpath "$1") source=$(realpath "$2")
fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { dpkg-deb --field "$deb" "$1"; }
version=$(sed -n 's/^project(grvx3-soundtrack-editor VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
[ "$(field Package)" = grvx3-soundtrack-editor ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture $(field Architecture)"
[ "$(basename "$deb")" = "grvx3-soundtrack-editor_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package file is named $(basename "$deb")"
# dpkg-shlibdeps found the libraries the programs load, and the run-time modules of the sound
# output and the window's font are named besides.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *(.*//')
for package in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libmpg123-0 libout123-0 \
    mpg123; do
    grep -Fxq "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -q '^fonts-' <<<"$names" || fail "Depends names no font package: $depends"

# Exactly these files, nothing of the build's own (no tests, no headers, no static libraries): the
# libraries are the audio converter's module, which the programs load when they first convert, and
# the pack module, which export and import load.
dpkg -x "$deb" "$work/root"
expected="usr/bin/grvx3-soundtrack
usr/bin/grvx3-soundtrack-editor
usr/lib/x86_64-linux-gnu/grvx3-soundtrack-editor/grvx3-audio.so
usr/lib/x86_64-linux-gnu/grvx3-soundtrack-editor/grvx3-pack.so
usr/share/applications/net.grvx3.SoundtrackEditor.desktop
usr/share/doc/grvx3-soundtrack-editor/changelog.gz
usr/share/doc/grvx3-soundtrack-editor/copyright
usr/share/grvx3-soundtrack-editor/readme.txt
usr/share/icons/hicolor/256x256/apps/net.grvx3.SoundtrackEditor.png
usr/share/icons/hicolor/32x32/apps/net.grvx3.SoundtrackEditor.png
usr/share/icons/hicolor/48x48/apps/net.grvx3.SoundtrackEditor.png
usr/share/lintian/overrides/grvx3-soundtrack-editor
usr/share/man/man1/grvx3-soundtrack-editor.1.gz
usr/share/man/man1/grvx3-soundtrack.1.gz
usr/share/metainfo/net.grvx3.SoundtrackEditor.metainfo.xml"
found=$(cd "$work/root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "the package holds:
$found
instead of:
$expected"
root=$work/root/usr
for program in grvx3-soundtrack grvx3-soundtrack-editor; do
    [ -x "$root/bin/$program" ] || fail "$program is not executable"
    # Stripped: no symbol table is shipped.
    readelf -S "$root/bin/$program" | grep -q '\.symtab' && fail "$program is not stripped"
    zcat "$root/share/man/man1/$program.1.gz" | grep -q "^\.TH .*$version" ||
        fail "the manual page of $program does not name version $version"
done
# Every file the loader reads has read-only relocations bound at start, the converter's module
# as much as the programs.
for elf in "$root"/bin/grvx3-soundtrack "$root"/bin/grvx3-soundtrack-editor \
    "$root"/lib/*/grvx3-soundtrack-editor/grvx3-audio.so; do
    readelf -l "$elf" | grep -q GNU_RELRO || fail "${elf#"$root"/} has no read-only relocations"
    readelf -d "$elf" | grep -Eq 'BIND_NOW|FLAGS_1.* NOW' || fail "${elf#"$root"/} is not bound at start"
done
# The copyright file is in Debian's machine-readable format and names the project's licence.
copyright=$root/share/doc/grvx3-soundtrack-editor/copyright
head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file names no GPL-3+ licence"
cmp -s "$root/share/grvx3-soundtrack-editor/readme.txt" "$source/data/readme.txt" ||
    fail "the readme is not data/readme.txt"
# The newest changelog entry is of this version: a release without its entry fails here.
zcat "$root/share/doc/grvx3-soundtrack-editor/changelog.gz" | head -n 1 |
    grep -q "^grvx3-soundtrack-editor ($version) " || fail "the changelog has no entry for $version"
if command -v desktop-file-validate >/dev/null && command -v appstreamcli >/dev/null; then
    desktop-file-validate "$root/share/applications/net.grvx3.SoundtrackEditor.desktop"
    appstreamcli validate --no-net "$root/share/metainfo/net.grvx3.SoundtrackEditor.metainfo.xml" \
        >/dev/null || fail "the metainfo does not validate"
fi

# The unpacked programs run where they were unpacked, with a settings store of their own.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$HOME"
out=$("$root/bin/grvx3-soundtrack" --version) || fail "--version failed"
grep -q "$version" <<<"$out" || fail "--version printed '$out'"
"$source/scripts/make-game-folder.sh" "$work/game" >/dev/null
rows=$("$root/bin/grvx3-soundtrack" list --game-folder "$work/game") || fail "list failed: $rows"
[ "$(tail -n +2 <<<"$rows" | grep -c .)" -eq 20 ] || fail "list named not 20 slots: $rows"
"$root/bin/grvx3-soundtrack" game-folder "$work/game" >/dev/null || fail "game-folder failed"
# The converter's module is found where the package puts it, beside the programs' folder: a FLAC
# file goes into a slot as the game's MP3.
ffmpeg -v error -f lavfi -i "sine=f=440:d=2" -ac 2 -c:a flac "$work/tone.flac" ||
    fail "no FLAC fixture"
out=$("$root/bin/grvx3-soundtrack" change 2 "$work/tone.flac" 2>&1) || fail "change failed: $out"
stem=$(cut -d, -f2 "$source/data/TrackStems.txt")
codec=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$work/game/data/music/$stem.mus")
[ "$codec" = mp3 ] || fail "the converted slot holds '$codec', not MP3"
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$root/bin/grvx3-soundtrack-editor" || status=$?
[ "$status" -eq 124 ] || fail "the unpacked editor ended with status $status instead of running"

# lintian: no error or warning; of the informational tags only this one, which the stock
# compiler's start files bring along in every program.
if command -v lintian >/dev/null; then
    report=$(lintian --info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges') || true
    unexplained=$(grep -v '^I: .*binary-has-unneeded-section \.comment' <<<"$report" | grep . ||
        true)
    [ -z "$unexplained" ] || fail "lintian reports:
$unexplained"
else
    echo "lintian is missing: its check was left out"
fi
echo "the package $(basename "$deb") unpacked, ran and passed lintian"
