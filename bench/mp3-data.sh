# Sourced by the benchmarks: real MP3 data of a given size, for every command that checks that
# what it is given is MP3 audio (change refuses anything else, loudness decodes it).

# mp3_data OUT BYTES [TITLE ARTIST]: the frames of tests/data/tone.mp3 repeated to BYTES bytes,
# the last frame cut where the size falls; with TITLE and ARTIST, behind an ID3v2.3 tag of them,
# so that change names the file from its tag and has no reason to stamp it.
mp3_data() {
    local out=$1 bytes=$2 run
    run=$(mktemp)
    cat tests/data/tone.mp3 >"$run"
    while [ "$(wc -c <"$run")" -lt "$bytes" ]; do
        cat "$run" "$run" >"$run.2" && mv "$run.2" "$run"
    done
    {
        if [ $# -ge 4 ]; then
            id3v23_tag "$3" "$4"
        fi
        head -c "$bytes" "$run"
    } >"$out"
    rm -f "$run"
}

# The format is built on purpose: it is the one way to write a byte given by its number.
# shellcheck disable=SC2059
byte() { printf "\\x$(printf %02x "$1")"; }

# id3v23_tag TITLE ARTIST: an ID3v2.3 tag of two text frames with encoding byte 0.
id3v23_tag() {
    # Each frame is its 10-byte header, the encoding byte and the text (ASCII, a byte a letter).
    local body=$((10 + 1 + ${#1} + 10 + 1 + ${#2}))
    printf 'ID3\3\0\0'
    byte $((body >> 21 & 127)); byte $((body >> 14 & 127)); byte $((body >> 7 & 127)); byte $((body & 127))
    id3v23_frame TIT2 "$1"
    id3v23_frame TPE1 "$2"
}

id3v23_frame() { # ID TEXT
    local n=$((${#2} + 1))
    printf '%s' "$1"
    byte $((n >> 24 & 255)); byte $((n >> 16 & 255)); byte $((n >> 8 & 255)); byte $((n & 255))
    printf '\0\0\0%s' "$2"
}
