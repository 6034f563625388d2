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

# window NAME TENTHS: the first window named NAME, waiting up to TENTHS tenths of a second for it
# to come; nothing when none comes.
window() {
    local i found
    for i in $(seq 1 "$2"); do
        found=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return; }
        sleep 0.1
    done
}

# show EXPECTED WINDOW-NAME KEY... -- PROBE-ARGUMENT...: starts the probe, waits for its window,
# presses each KEY (one written "type:TEXT" types TEXT, one written "wait:SECONDS" waits for a
# window that a key brought up, one written "box:NAME" waits for a window named NAME and gives it
# the focus, failing when none comes) and compares what the probe printed with EXPECTED.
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
    local pid=$! window i missing=""
    window=$(window "$name" 300)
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
                type:*)
                    # A letter outside the keyboard's map is typed through a key that xdotool
                    # maps to it for the moment; Wine reads the new map only after some time, and
                    # at the usual pace it loses the letter.
                    local pace=10
                    LC_ALL=C grep -q '[^ -~]' <<<"${key#type:}" && pace=200
                    xdotool type --delay "$pace" "${key#type:}"
                    ;;
                wait:*) sleep "${key#wait:}" ;;
                box:*)
                    local box
                    box=$(window "${key#box:}" 100)
                    if [ -z "$box" ]; then
                        missing="${key#box:}"
                    else
                        xdotool windowfocus "$box" 2>/dev/null
                        sleep 0.5
                    fi
                    ;;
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
    elif [ -n "$missing" ]; then
        echo "FAILED: no box named \"$missing\" came up for: $* (${keys[*]}), which printed \"$got\""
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

# A name of characters that the ANSI code page holds comes back as its bytes. One that it cannot
# carry is refused with the editor's box, and the dialog's answer is empty: the file that the
# ANSI form of its name would name, with a look-alike letter, is never taken instead.
names=$(mktemp -d)
trap 'rm -rf "$names"' EXIT
for file in "Café.mp3" "Ωmega.mp3" "Omega.mp3"; do
    head -c 100 /dev/zero >"$names/$file"
done
names_folder=$(printf 'Z:%s' "$names" | tr / '\\')
show "path [$names_folder\\Caf$(printf '\xe9').mp3]" "Select A File" \
    ctrl+a 'type:Café.mp3' Return -- open "$names_folder"
show "path []" "Select A File" \
    ctrl+a 'type:Ωmega.mp3' Return "box:Gravix 3 Soundtrack Editor" Return -- open "$names_folder"

# The picker starts on the desktop, which Wine keeps as a real folder.
desktop=$(timeout 60 "$wine" "$probe" desktop 2>/dev/null | tr -d '\r')
show "folder ${desktop#desktop }" "Browse for Folder" Return -- folder
show "folder []" "Browse for Folder" Escape -- folder

[ "$failures" -eq 0 ]
