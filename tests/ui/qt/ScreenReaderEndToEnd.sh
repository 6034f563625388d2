#!/usr/bin/env bash
# The editor as a screen reader finds it through AT-SPI, on a demo game install: under a display
# of its own (Xvfb), a session bus of its own and the accessibility bus that the bus starts, in an
# environment that holds nothing of the caller's. ScreenReaderCheck.py does the checking.
# Usage: ScreenReaderEndToEnd.sh PROBE CLI SOURCE-DIR
set -euo pipefail
probe=$1 cli=$2 source=$3

clean=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8)
for tool in Xvfb dbus-run-session xdotool; do
    if ! "${clean[@]}" sh -c "command -v $tool" >/dev/null; then
        echo "$tool is missing: skipped"
        exit 77
    fi
done
if ! "${clean[@]}" python3 -c 'import pyatspi' 2>/dev/null; then
    echo "python3-pyatspi is missing: skipped"
    exit 77
fi

work=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
"$source/scripts/make-game-folder.sh" "$work/game" --audio "$source/tests/data/tone.mp3" >/dev/null
mkdir -m 700 "$work/home" "$work/runtime"
clean+=(HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime")
"${clean[@]}" "$cli" game-folder "$work/game" >/dev/null
"${clean[@]}" "$cli" list --json >"$work/rows.json"
"${clean[@]}" "$cli" catalogue --json >"$work/catalogue.json"

# The display: the server takes a free number and writes it when it is ready.
"${clean[@]}" Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
clean+=(DISPLAY=":$(head -n 1 "$work/display")")

# The check bounds each of its waits; this bounds the whole, the buses' start included, and ends
# whatever the check started.
timeout 120 "${clean[@]}" dbus-run-session -- python3 "$source/tests/ui/qt/ScreenReaderCheck.py" \
    "$probe" "$work/rows.json" "$work/catalogue.json"
