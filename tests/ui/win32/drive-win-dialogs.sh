#!/usr/bin/env bash
# Shows the real Windows dialogs under Wine and answers them with the keyboard, the way a user
# would, through xdotool on the test's X display. Windows are found by their names only: Wine's
# windows are unmanaged here, and xdotool's visibility test does not see them.
# Usage: drive-win-dialogs.sh WINE PROBE TESTS-FOLDER
# Exits 77 (skipped) without a display or without xdotool.
set -u
wine=$1 probe=$2 tests=$3
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
    echo "no display or no xdotool"
    exit 77
fi

failures=0
# The folder as Wine's Z: drive shows it, with "\" between folders.
tests_folder=$(printf 'Z:%s' "$tests" | tr / '\\')

# show EXPECTED WINDOW-NAME KEY... -- PROBE-ARGUMENT...: starts the probe, waits for its window,
# presses each KEY (one written "type:TEXT" types TEXT, one written "wait:SECONDS" waits for a
# window that a key brought up) and compares what the probe printed with EXPECTED.
show() {
    local expected=$1 name=$2
    shift 2
    local keys=()
    while [ "$1" != -- ]; do
        keys+=("$1")
        shift
    done
    shift
    local out
    out=$(mktemp)
    timeout 30 "$wine" "$probe" "$@" >"$out" 2>/dev/null &
    local pid=$! window="" i
    for i in $(seq 1 300); do
        window=$(xdotool search --name "^$name\$" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -n "$window" ]; then
        # The focus can be given once the window is mapped.
        for i in $(seq 1 50); do
            xdotool windowfocus "$window" 2>/dev/null && break
            sleep 0.1
        done
        sleep 0.5
        local key
        for key in "${keys[@]}"; do
            case $key in
                type:*) xdotool type --delay 10 "${key#type:}" ;;
                wait:*) sleep "${key#wait:}" ;;
                *) xdotool key "$key" ;;
            esac
        done
    fi
    wait "$pid"
    local got
    got=$(tr -d '\r' <"$out")
    rm -f "$out"
    if [ -z "$window" ]; then
        echo "FAILED: no window named \"$name\" for: $*"
        failures=$((failures + 1))
    elif [ "$got" = "$expected" ]; then
        echo "ok: $* (${keys[*]}) -> $got"
    else
        echo "FAILED: $* (${keys[*]}): expected \"$expected\", got \"$got\""
        failures=$((failures + 1))
    fi
}

title="Question of the dialogs test $$"
show "answer Yes" "$title" y -- yesno "$title"
show "answer No" "$title" n -- yesno "$title"
show "answer OK" "$title" Return -- ok "$title"

# The dialog starts in the folder it is given: a name typed there is taken in that folder.
show "path [$tests_folder\\data\\tone.mp3]" "Select A File" \
    ctrl+a 'type:data\tone.mp3' Return -- open "$tests_folder"
# A name that does not exist is refused with the dialog's message; once that is closed the dialog
# is still there, and only cancelling it ends the call.
show "path []" "Select A File" \
    ctrl+a 'type:no such song.mp3' Return wait:2 Return wait:1 Escape -- open "$tests_folder"
show "path []" "Select A File" Escape -- open "$tests_folder"

# The picker starts on the desktop, which Wine keeps as a real folder.
desktop=$(timeout 60 "$wine" "$probe" desktop 2>/dev/null | tr -d '\r')
show "folder ${desktop#desktop }" "Browse for Folder" Return -- folder
show "folder []" "Browse for Folder" Escape -- folder

[ "$failures" -eq 0 ]
