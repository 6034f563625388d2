#!/usr/bin/env bash
# The Windows command-line program's text in a console and in a redirected stream, under Wine.
# A tag title held as Windows-1252 bytes is printed as UTF-8, and a path from the command line
# comes as ANSI bytes; a console of code page 437 must show both as the characters they are, and
# a redirected run must write the bytes themselves. The console is Wine's, on a pseudo-terminal
# that `script` gives it; Wine shows the console's characters there as UTF-8. An argument that
# the ANSI code page cannot carry is refused, never read as the look-alike name Windows hands on.
# Usage: WindowsConsoleTest.sh WINE CLI.exe WORK-FOLDER   (exit 77: skipped)
set -uo pipefail
wine=$1 cli=$2 work=$3
[ -n "${WINEPREFIX:-}" ] || { echo "skipped: no Wine prefix (run through scripts/test-win.sh)"; exit 77; }
command -v script >/dev/null || { echo "skipped: no script program for a pseudo-terminal"; exit 77; }

fail() { echo "FAILED: $*" >&2; exit 1; }
windows() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work" && mkdir -p "$work"
# An MP3 file's frames stand in as zeros; the ID3v1 record at its end has a Windows-1252 title.
song="$work/trio.mp3"
head -c 2000 /dev/zero >"$song"
printf 'TAG%-30s%-30s%-30s%-4s%-30s\x0c' "$(printf 'Caf\xe9 Trio')" Artist "" 1999 "" >>"$song"
missing="$work/Café.mp3"  # a name that exists nowhere, so that the program names it in an error

# The console's screen as text: the terminal's control sequences and carriage returns dropped.
screen() { sed -e 's/\x1b\][^\x07]*\x07//g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r'; }

# The batch file names the files through the environment: cmd reads a batch file's own bytes in
# the console's code page, but takes the environment as characters.
printf '@echo off\r\nchcp 437\r\n"%%CLI%%" tags "%%SONG%%"\r\n"%%CLI%%" tags "%%MISSING%%"\r\n' \
    >"$work/console.cmd"
# The terminal is made wide enough that the console keeps each line whole.
console=$(CLI=$(windows "$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")") \
    SONG=$(windows "$song") MISSING=$(windows "$missing") \
    timeout 60 script -qec "stty cols 500; $wine cmd /c '$(windows "$work/console.cmd")'" /dev/null </dev/null |
    screen)
grep -q '^Active code page: 437$' <<<"$console" || fail "the console is not in code page 437: $console"
grep -q '^  title:    "Café Trio  *"$' <<<"$console" || fail "the console shows no \"Café Trio\": $console"
grep -qF "$(windows "$missing"): no readable file" <<<"$console" ||
    fail "the console does not name $(windows "$missing"): $console"

# Redirected, the program writes the bytes it holds: the title as UTF-8, the path as the ANSI
# code page (Windows-1252 in Wine's default prefix) gives it.
timeout 60 "$wine" "$cli" tags "$(windows "$song")" >"$work/tags.out" 2>"$work/tags.err" ||
    fail "tags failed: $(cat "$work/tags.err")"
title=$(grep -a '^  title:' "$work/tags.out")
[ "$title" = "$(printf '  title:    "Caf\xc3\xa9 Trio%21s"\r' '')" ] ||
    fail "the redirected title is not UTF-8 bytes: $(od -c <<<"$title")"
timeout 60 "$wine" "$cli" tags "$(windows "$missing")" >/dev/null 2>"$work/missing.err"
expected="grvx3-soundtrack: $(windows "$work")\\Caf$(printf '\xe9').mp3: no readable file"
[ "$(tr -d '\r' <"$work/missing.err")" = "$expected" ] ||
    fail "the redirected error is not the ANSI bytes: $(od -c <"$work/missing.err")"

# "Ωmega.mp3" reaches the program's ANSI arguments as "Omega.mp3", a file of its own here.
cp "$song" "$work/Omega.mp3"
timeout 60 "$wine" "$cli" tags "$(windows "$work/Ωmega.mp3")" >"$work/greek.out" 2>"$work/greek.err"
status=$?
[ $status -eq 2 ] || fail "a name outside the code page exited $status: $(cat "$work/greek.out")"
[ -s "$work/greek.out" ] && fail "a name outside the code page was read: $(cat "$work/greek.out")"
[ "$(tr -d '\r' <"$work/greek.err")" = "grvx3-soundtrack: \"$(windows "$work/Ωmega.mp3")\" cannot be \
used: it holds characters that this system's code page cannot carry. Rename the file, or copy it \
to a name without them." ] || fail "a name outside the code page was refused with: $(cat "$work/greek.err")"
echo "passed"
