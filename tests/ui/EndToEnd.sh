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
count=$(printf '%s\n' "$rows" | awk -F'\t' '$3 != "" && $3 !~ /^t[0-9]+$/' | wc -l)
if [ "$count" -ne 20 ]; then
    echo "expected 20 named rows, got $count" >&2
    exit 1
fi
if [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "no PNG screenshot at $shot" >&2
    exit 1
fi
echo "screenshot: $shot"
