#!/usr/bin/env bash
# The Windows zip as a player gets it: one folder holding both programs, the audio converter's
# DLLs, the licence texts of its libraries and readme.txt with CR LF line ends, each program's
# version resource naming the version, the product and the company; unpacked onto drive C: of a
# fresh Wine prefix, the command-line program stores and lists a game folder there, converts a
# FLAC file and matches an MP3 file's loudness, and the window program started from the same
# folder shows its main window.
# Needs an X display for the window (scripts/test.sh runs it under xvfb-run).
# Usage: WindowsZipTest.sh ZIP SOURCE-DIR   (exit 77: skipped, without Wine or a display)
set -euo pipefail
zip=$(realpath "$1") source=$(realpath "$2")
fail() { echo "FAILED: $*" >&2; exit 1; }
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] && command -v wine >/dev/null || { echo "no Wine: skipped"; exit 77; }
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "no display: skipped"; exit 77; }
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all HOME="$work/home"
cleanup() {
    timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"

version=$(sed -n 's/^project(grvx3-soundtrack-editor VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
name=grvx3-soundtrack-editor-$version-windows-x64
[ "$(basename "$zip")" = "$name.zip" ] || fail "the zip is named $(basename "$zip")"

# One folder, and in it exactly the two programs, the converter and the packs' module with their
# libraries' DLLs, their licences and the readme.
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
found=$(cd "$work/unpacked" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
expected=$(for file in "" /avcodec-59.dll /avformat-59.dll /avutil-57.dll /grvx3-audio.dll \
    /grvx3-pack.dll /grvx3-soundtrack-editor.exe /grvx3-soundtrack.exe /libebur128.dll \
    /libmp3lame-0.dll /libnettle-8.dll /libzip.dll /licenses /licenses/ffmpeg.txt \
    /licenses/lame.txt /licenses/libebur128.txt /licenses/libzip.txt /licenses/nettle.txt \
    /licenses/zlib.txt /readme.txt /swresample-4.dll /zlib1.dll; do
    echo "$name$file"
done | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "the zip holds:
$found"
folder=$work/unpacked/$name
# Each licence is its library's own text.
license() { tr -d '\r' <"$folder/licenses/$1" | grep -qF "$2" || fail "licenses/$1 lacks '$2'"; }
license ffmpeg.txt "GNU LESSER GENERAL PUBLIC LICENSE"
license ffmpeg.txt "Version 2.1, February 1999"
license lame.txt "GNU LIBRARY GENERAL PUBLIC LICENSE"
license lame.txt "Version 2, June 1991"
license libebur128.txt "Permission is hereby granted, free of charge"
license zlib.txt "This software is provided 'as-is'"
license libzip.txt "Redistribution and use in source and binary forms"
license nettle.txt "GNU LESSER GENERAL PUBLIC LICENSE"
license nettle.txt "Version 3, 29 June 2007"
readme=$folder/readme.txt
grep -q '^Converting and loudness on Windows' "$readme" || fail "the readme says nothing of converting"
# Every line ends in CR LF, and the text is the readme's.
[ "$(tr -d '\r' <"$readme" | wc -l)" -eq "$(grep -c $'\r$' "$readme")" ] ||
    fail "readme.txt has lines without CR LF"
tr -d '\r' <"$readme" | cmp -s - "$source/data/readme.txt" || fail "readme.txt is not data/readme.txt"

# The version resource keeps its texts in UTF-16: each name is followed, after its padding, by
# its value.
utf16() { printf '%s' "$1" | sed 's/./&\\x00/g'; }
has_value() {
    LC_ALL=C grep -aPq "$(utf16 "$2")(\\x00\\x00)+$(utf16 "$3")\\x00\\x00" "$1"
}
for program in grvx3-soundtrack-editor grvx3-soundtrack; do
    exe=$folder/$program.exe
    has_value "$exe" CompanyName "Soundtrack Editor team" || fail "$program.exe names no company"
    has_value "$exe" ProductName "GRVX3 Soundtrack Editor" || fail "$program.exe names no product"
    has_value "$exe" ProductVersion "$version" || fail "$program.exe does not carry $version"
    has_value "$exe" FileVersion "$version" || fail "$program.exe has no file version $version"
    has_value "$exe" OriginalFilename "$program.exe" || fail "$program.exe has another file name"
done

# A fresh prefix, the programs where a player would put them.
timeout 300 wine wineboot -i >/dev/null 2>&1 || fail "the Wine prefix did not boot"
installed="$WINEPREFIX/drive_c/Games/GRVX3 Soundtrack Editor"
mkdir -p "$(dirname "$installed")"
cp -r "$folder" "$installed"
run() { timeout 60 "$wine64" "C:\\Games\\GRVX3 Soundtrack Editor\\$1" "${@:2}" | tr -d '\r'; }
out=$(run grvx3-soundtrack.exe --version) || fail "--version failed: $out"
grep -q "$version" <<<"$out" || fail "--version printed '$out'"
"$source/scripts/make-game-folder.sh" "$WINEPREFIX/drive_c/Games/GRVX3" --size 3000 >/dev/null
run grvx3-soundtrack.exe game-folder 'C:\Games\GRVX3' >/dev/null || fail "game-folder failed"
rows=$(run grvx3-soundtrack.exe list) || fail "list failed: $rows"
[ "$(tail -n +2 <<<"$rows" | grep -c .)" -eq 20 ] || fail "list named not 20 slots: $rows"

# The converter, loaded from the programs' folder: a FLAC file is converted into a slot of real MP3
# audio, and an MP3 file goes in matched to its slot's stock track.
audio="$WINEPREFIX/drive_c/Games/GRVX3 Audio"
"$source/scripts/make-game-folder.sh" "$audio" --size 3000 --audio "$source/tests/data/tone.mp3" \
    >/dev/null
ffmpeg -nostdin -v error -f lavfi -i 'sine=frequency=440:duration=3' -ac 2 -c:a flac \
    "$WINEPREFIX/drive_c/song.flac" || fail "no FLAC file"
cp "$source/tests/data/tone.mp3" "$WINEPREFIX/drive_c/tone.mp3"
out=$(run grvx3-soundtrack.exe change 3 'C:\song.flac' --game-folder 'C:\Games\GRVX3 Audio') ||
    fail "the FLAC file was not converted: $out"
grep -q '^converted from FLAC (44.1 kHz stereo) to MP3 ' <<<"$out" || fail "change printed '$out'"
out=$(run grvx3-soundtrack.exe change 4 'C:\tone.mp3' --game-folder 'C:\Games\GRVX3 Audio' \
    --loudness on) || fail "the MP3 file was not matched: $out"
grep -q 'plays at .* LUFS, the stock track at .* LUFS' <<<"$out" || fail "change printed '$out'"

# The packs' module, loaded from the programs' folder with libzip and libnettle: the replaced
# slots, the two changed above among them, go as one pack into the other game folder.
out=$(run grvx3-soundtrack.exe export 'C:\saved.zip' --game-folder 'C:\Games\GRVX3 Audio') ||
    fail "the export failed: $out"
out=$(run grvx3-soundtrack.exe import 'C:\saved.zip' --game-folder 'C:\Games\GRVX3') ||
    fail "the import failed: $out"
grep -q '^[0-9]* slots applied from ' <<<"$out" || fail "import printed '$out'"
for slot in 3 4; do
    stem=$(cut -d, -f"$slot" "$source/data/TrackStems.txt")
    from=$(find "$audio" -iname "$stem.mus")
    to=$(find "$WINEPREFIX/drive_c/Games/GRVX3" -iname "$stem.mus")
    cmp -s "$from" "$to" || fail "slot $slot did not arrive byte for byte"
done

# The window program finds the stored game and shows its main window, not a question.
"$wine64" "C:\\Games\\GRVX3 Soundtrack Editor\\grvx3-soundtrack-editor.exe" >/dev/null 2>&1 &
editor=$!
shown=no
for ((i = 0; i < 300; i++)); do
    if xdotool search --name '^GRVX3 Soundtrack Editor$' >/dev/null 2>&1; then
        shown=yes
        break
    fi
    kill -0 "$editor" 2>/dev/null || break
    sleep 0.1
done
xdotool search --name '^Gravix 3 Soundtrack Editor$' >/dev/null 2>&1 &&
    fail "the window program showed a message box"
[ "$shown" = yes ] || fail "the window program showed no main window"
kill "$editor" 2>/dev/null || true
echo "the zip $(basename "$zip") unpacked into a fresh prefix; both programs ran from it, and the"
echo "command-line program converted and matched audio and moved them as a pack there"
