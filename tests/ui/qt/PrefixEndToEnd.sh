#!/usr/bin/env bash
# The editor started by a new user whose game Steam installed in a prefix of its own: with an
# empty settings store it finds the game through the prefix's registry, asks nothing and names
# the 20 rows, and stores nothing. Usage: PrefixEndToEnd.sh PROBE SOURCE-DIR
set -euo pipefail
probe=$1 source=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
unset WINEPREFIX
prefix="$HOME/.local/share/Steam/steamapps/compatdata/4100/pfx"
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/Program Files (x86)"
ln -s ../drive_c "$prefix/dosdevices/c:"
# A 32-bit installer's entry, in the 32-bit view of a 64-bit prefix, as Wine writes it.
cat >"$prefix/system.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Wow6432Node\\Norvane\\GRVX3PC] 1700000000
#time=1da0c0d0e0f0a0b
"InstallPath"="C:\\Program Files (x86)\\Gravix 3\\"
REG
"$source/scripts/make-game-folder.sh" "$prefix/drive_c/Program Files (x86)/Gravix 3" >/dev/null
before=$(cat "$prefix/system.reg")

# A question would wait for an answer that never comes: the time limit fails the test then.
rows=$(timeout 30 "$probe" --rows --quit 2>"$work/stderr") || {
    echo "the editor did not show its window on its own" >&2
    cat "$work/stderr" >&2
    exit 1
}
echo "$rows"
source "$source/tests/ui/EditorChecks.sh"
check_named_rows "$rows"
if [ -e "$XDG_CONFIG_HOME/grvx3-soundtrack-editor/settings.db" ]; then
    echo "the editor stored settings although it asked nothing" >&2
    exit 1
fi
if [ "$(cat "$prefix/system.reg")" != "$before" ]; then
    echo "the prefix's registry changed" >&2
    exit 1
fi
