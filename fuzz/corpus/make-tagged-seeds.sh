#!/usr/bin/env bash
# Writes the id3_fuzz seeds that real taggers made: a tiny MP3 encoded from a generated WAV, tagged
# by Debian's id3v2, eyeD3 and ffmpeg in the ways GRVX3 players tag their music. Run by hand after
#   apt-get install -y --no-install-recommends id3v2 eyed3 lame ffmpeg
# Usage: fuzz/corpus/make-tagged-seeds.sh
set -euo pipefail
cd "$(dirname "$0")/id3_fuzz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Four little-endian bytes.
le32() {
    local n=$1
    printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8 & 255)))"
    printf "\\x$(printf %02x $((n >> 16 & 255)))\\x$(printf %02x $((n >> 24 & 255)))"
}

# A fifth of a second of silence, 8 kHz mono, 16 bits.
data=3200
{
    printf 'RIFF'; le32 $((36 + data)); printf 'WAVEfmt '
    le32 16; printf '\x01\x00\x01\x00'; le32 8000; le32 16000; printf '\x02\x00\x10\x00'
    printf 'data'; le32 "$data"; head -c "$data" /dev/zero
} >"$work/silence.wav"
lame --quiet -b 8 -m m --resample 8 "$work/silence.wav" "$work/silence.mp3"

seed() {
    local name=$1
    shift
    cp "$work/silence.mp3" "$work/$name"
    "$@" "$work/$name" >/dev/null
    cp "$work/$name" "tagged-$name"
}

seed id3v2-both.mp3 id3v2 -t "Song" -a "Band" -A "Album" -y 1999 -g 17 -T 3/12 -c "Note"
seed id3v2-v1-only.mp3 id3v2 -1 -t "Song" -a "Band" -A "Album" -y 1999 -g 17 -T 3
seed id3v2-v2-genre-text.mp3 id3v2 -2 -t "Song" -a "Band" --TCON "(17) Rock "
eyed3() { eyeD3 --no-config --quiet "$@"; }
seed eyed3-v23-latin1.mp3 eyed3 --to-v2.3 --encoding latin1 -t "Song" -a "Band" -A "Album" \
    -Y 1999 -G Rock -c "Note"
seed eyed3-v23-utf16.mp3 eyed3 --to-v2.3 --encoding utf16 -t "Caf$(printf '\xc3\xa9')" \
    -a "Band" -G Rock
seed eyed3-v24.mp3 eyed3 -t "Song" -a "Band" -A "Album" -Y 1999
seed eyed3-v1.mp3 eyed3 -1 -t "Song" -a "Band" -A "Album" -Y 1999 -G Rock -c "Note"
# ffmpeg writes ID3v2.4 text in UTF-8, and ID3v2.3 text outside ASCII in UTF-16 after its mark.
for version in 3 4; do
    ffmpeg -hide_banner -loglevel error -i "$work/silence.mp3" -c copy -id3v2_version "$version" \
        -metadata title="Caf$(printf '\xc3\xa9') $(printf '\xce\xa9')" \
        -metadata artist="Ren$(printf '\xc3\xa9')e" "$work/ffmpeg-v2$version.mp3"
    cp "$work/ffmpeg-v2$version.mp3" "tagged-ffmpeg-v2$version.mp3"
done
ls -l tagged-*
