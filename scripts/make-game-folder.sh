#!/usr/bin/env bash
# Makes a game folder to try the editor on: the game's executable (an empty stand-in) and the 20
# music files of data/music, a mix of stock-size files and files tagged with ID3v2.3, ID3v2.2 and
# ID3v1 or not tagged at all. Slots 9 and 10 are replacements whose backups hold the stock files.
# Audio bytes are filler unless --audio names an MP3 file, whose frames are then repeated to the
# length each file needs, so every slot can be previewed.
#
# Usage: scripts/make-game-folder.sh DIR [--size BYTES] [--bench] [--audio MP3]
#   --size BYTES  the length of each non-stock file before its tags (default 200000)
#   --bench       no stock-size files: ID3v2.3, ID3v1 and untagged files in turn, filled with
#                 non-zero bytes so nothing is sparse
#   --audio MP3   real MP3 audio (an untagged file) in place of the filler
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: make-game-folder.sh DIR [--size BYTES] [--bench] [--audio MP3]}
shift
size=200000
bench=0
audio=
while [ $# -gt 0 ]; do
    case $1 in
        --size) size=$2; shift 2 ;;
        --bench) bench=1; shift ;;
        --audio) audio=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

IFS=, read -r -a stems < data/TrackStems.txt || true
IFS=, read -r -a sizes < data/StockSizes.txt || true

music="$dir/data/music"
mkdir -p "$music"
: > "$dir/vantor3.exe"

byte() { printf "\\x$(printf %02x "$1")"; }
be32() { byte $(($1 >> 24 & 255)); byte $(($1 >> 16 & 255)); byte $(($1 >> 8 & 255)); byte $(($1 & 255)); }
be24() { byte $(($1 >> 16 & 255)); byte $(($1 >> 8 & 255)); byte $(($1 & 255)); }

# An ID3v2.3 text frame: id, size (encoding byte + text), two flag bytes, encoding 0, text.
frame23() { printf '%s' "$1"; be32 $((${#2} + 1)); printf '\0\0\0%s' "$2"; }
frame22() { printf '%s' "$1"; be24 $((${#2} + 1)); printf '\0%s' "$2"; }

# An ID3v2 tag of the given version around a body, with its synchsafe size.
id3v2() {
    local version=$1 body=$2 length
    length=$(wc -c < "$body")
    printf 'ID3'; byte "$version"; printf '\0\0'
    byte $((length >> 21 & 127)); byte $((length >> 14 & 127)); byte $((length >> 7 & 127)); byte $((length & 127))
    cat "$body"
}

# An ID3v1 trailer padded with blanks, genre 17.
id3v1() { printf 'TAG%-30.30s%-30.30s%-30.30s%-4.4s%-30.30s' "$1" "$2" "$3" "$4" ""; byte 17; }

filler() {
    if [ -n "$audio" ]; then
        # Copies of the audio end to end; a decoder drops the cut last frame.
        head -c "$1" "$audio_run"
    elif [ "$bench" -eq 1 ]; then
        head -c "$1" /dev/urandom
    else
        head -c "$1" /dev/zero | tr '\0' '\125'
    fi
}

tmp=$(mktemp)
audio_run=$(mktemp)
trap 'rm -f "$tmp" "$audio_run"' EXIT
if [ -n "$audio" ]; then
    # The audio repeated, doubling, until it is longer than any file this folder needs.
    cat "$audio" > "$audio_run"
    while [ "$(wc -c < "$audio_run")" -lt 10000000 ] || [ "$(wc -c < "$audio_run")" -lt "$size" ]; do
        cat "$audio_run" "$audio_run" > "$tmp" && mv "$tmp" "$audio_run"
    done
fi
for i in "${!stems[@]}"; do
    stem=${stems[$i]}
    [ -n "$stem" ] || continue
    file="$music/$stem.mus"
    rm -f "$file" "$music/$stem.orig.mus"
    n=$((i + 1))
    if [ "$bench" -eq 1 ]; then
        kind=$(( i % 3 == 0 ? 23 : (i % 3 == 1 ? 1 : 0) ))
    elif [ "$n" -le 8 ]; then
        kind=stock
    else
        kinds=(23 23 23 22 1 1 1 1 0 1 23 0)
        kind=${kinds[$((n - 9))]}
    fi
    case $kind in
        stock)
            filler "${sizes[$i]}" > "$file" ;;
        23)
            { frame23 TIT2 "Demo Song $n"; frame23 TPE1 "Demo Artist $n"; frame23 TALB "Demo Album";
              frame23 TYER 2026; frame23 TCON "(17)Rock"; head -c 256 /dev/zero; } > "$tmp"
            { id3v2 3 "$tmp"; filler "$size"; } > "$file" ;;
        22)
            { frame22 TT2 "Old Format $n"; frame22 TOA "Demo Artist $n"; } > "$tmp"
            { id3v2 2 "$tmp"; filler "$size"; } > "$file" ;;
        1)
            { filler "$size"; id3v1 "Tagged Song $n" "$(printf 'Caf\xe9 Trio')" "Demo Album" 2026; } > "$file" ;;
        0)
            filler "$size" > "$file" ;;
    esac
    # Two replaced slots keep their stock files as backups, as the editor leaves them.
    if [ "$bench" -eq 0 ] && { [ "$n" -eq 9 ] || [ "$n" -eq 10 ]; }; then
        filler "${sizes[$i]}" > "$music/$stem.orig.mus"
    fi
done
echo "Game folder made: $dir"
