#!/usr/bin/env bash
# What the programs say of themselves: the editor prints its usage and version and exits without
# reaching for a display (with none there, a window would end it in failure), and the manual pages
# describe every command of the command-line program and every option that it or the editor
# takes, as their own usage texts list them.
# Usage: ProgramHelpTest.sh CLI EDITOR SOURCE-DIR VERSION
set -euo pipefail
cli=$1 editor=$2 source=$3 version=$4
fail() { echo "FAILED: $*" >&2; exit 1; }

NoDisplay() {
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$@"
}
for argument in --version -V; do
    out=$(NoDisplay "$editor" "$argument" 2>&1) || fail "editor $argument failed: $out"
    [ "$out" = "grvx3-soundtrack-editor $version" ] || fail "editor $argument printed '$out'"
done
for argument in --help -h; do
    out=$(NoDisplay "$editor" "$argument" 2>&1) || fail "editor $argument failed: $out"
    grep -q '^Usage: grvx3-soundtrack-editor$' <<<"$out" || fail "editor $argument printed '$out'"
    grep -q -- '--version' <<<"$out" || fail "editor $argument names no --version: $out"
done

# A page's text as its reader sees the words: roff's escaped hyphens and fonts undone.
Page() {
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$source/data/man/$1.1.in"
}
cliPage=$(Page grvx3-soundtrack)
editorPage=$(Page grvx3-soundtrack-editor)
usage=$("$cli" --help)
commands=$(sed -n 's/^  grvx3-soundtrack \([a-z-]*\).*/\1/p' <<<"$usage")
[ "$(grep -c . <<<"$commands")" -ge 8 ] || fail "the usage lists only: $commands"
options=$(grep -o -- '--[a-z-]*' <<<"$usage")
for command in $commands; do
    # Each command is the heading of its own paragraph.
    grep -A1 '^\.TP' <<<"$cliPage" | grep -Eq "^\.BR? \"?$command([ \"]|$)" ||
        fail "the manual page of grvx3-soundtrack has no paragraph on '$command'"
    options+=$'\n'$("$cli" "$command" --help | grep -o -- '--[a-z-]*' || true)
done
for option in $(sort -u <<<"$options") --help -h --version -V; do
    grep -Eq -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$cliPage" ||
        fail "the manual page of grvx3-soundtrack does not name $option"
done
for option in --help -h --version -V; do
    grep -Eq -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$editorPage" ||
        fail "the manual page of grvx3-soundtrack-editor does not name $option"
done
# A replacement is any audio file the converter decodes, not only an MP3 file.
! grep -qi 'MP3 files\? of your own' <<<"$cliPage$editorPage" ||
    fail "a manual page offers MP3 files only"
echo "the usage texts and the manual pages agree"
