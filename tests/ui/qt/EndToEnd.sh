#!/usr/bin/env bash
# The editor end to end under Xvfb on a demo game install: the window appears with 20 named rows
# and a screenshot is taken. Usage: EndToEnd.sh PROBE CLI SOURCE-DIR OUT-PNG
set -euo pipefail
probe=$1 cli=$2 source=$3 shot=$4

if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source/scripts/make-game-folder.sh" "$work/My Game" --audio "$source/tests/data/tone.mp3" >/dev/null
export XDG_CONFIG_HOME="$work/config"
"$cli" game-folder "$work/My Game" >/dev/null

rm -f "$shot"
rows=$(timeout 60 xvfb-run -a -s "-screen 0 640x480x24" \
    "$probe" --screenshot "$shot" --rows --quit 2>"$work/stderr") || {
    cat "$work/stderr" >&2
    exit 1
}
echo "$rows"
source "$source/tests/ui/EditorChecks.sh"
check_named_rows "$rows"
# The picture holds at least the window's client area.
check_png "$shot" 279 345
