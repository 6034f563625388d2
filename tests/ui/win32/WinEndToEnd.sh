#!/usr/bin/env bash
# The Windows editor end to end under Wine on a demo game install: the window appears with 20
# named rows and a picture of it is kept. Runs on the test display that scripts/test-win.sh sets
# up. Usage: WinEndToEnd.sh WINE PROBE SOURCE-DIR OUT-PNG
set -euo pipefail
wine=$1 probe=$2 source=$3 shot=$4

if [ -z "${DISPLAY:-}" ]; then
    echo "no display for the window: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source/scripts/make-game-folder.sh" "$work/My Game" --audio "$source/tests/data/tone.mp3" >/dev/null

# Linux paths as the Windows programs name them: Wine's drive Z: is the Linux root.
windows_path() { timeout 60 "$wine" winepath.exe -w "$1" | tr -d '\r'; }

# The game folder is where the game's 32-bit installer leaves it, in the 32-bit view of the
# machine's registry.
folder=$(windows_path "$work/My Game")
timeout 60 "$wine" reg.exe add 'HKLM\Software\Norvane\GRVX3PC' /v InstallPath /t REG_SZ \
    /d "$folder" /f /reg:32 >/dev/null

rm -f "$shot"
# The probe's lines end with CR LF.
rows=$(timeout 60 "$wine" "$probe" --screenshot "$(windows_path "$shot")" --rows --quit \
    2>"$work/stderr" | tr -d '\r') || {
    cat "$work/stderr" >&2
    exit 1
}
echo "$rows"
source "$source/tests/ui/EditorChecks.sh"
check_named_rows "$rows"
# The picture holds the whole window: the 279 x 345 client area and the frame around it.
check_png "$shot" 279 345
