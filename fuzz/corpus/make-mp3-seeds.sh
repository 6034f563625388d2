#!/usr/bin/env bash
# Writes the mp3probe_fuzz and gainshift_fuzz seeds that a real encoder made: the tests' tone and
# short sines encoded by the LAME encoder inside Debian's ffmpeg, in the forms a stock track or a
# replacement has (MPEG-1 stereo, MPEG-2 and MPEG-2.5 mono, constant and variable bit rates, with
# the encoder's info frame, with ID3v2 and ID3v1 tags). A gain shift seed is the stream after a
# steps byte. Run by hand; the seeds are checked in.
# Usage: fuzz/corpus/make-mp3-seeds.sh
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# encode NAME SECONDS RATE CHANNELS FFMPEG-OPTION...
encode() {
    local name=$1 seconds=$2 rate=$3 channels=$4
    shift 4
    ffmpeg -nostdin -v error -y -f lavfi -i "sine=f=330:r=$rate:d=$seconds" -ac "$channels" \
        -c:a libmp3lame "$@" "$work/$name.mp3"
}
encode stereo-44k 0.25 44100 2 -b:a 128k -write_id3v1 0 -id3v2_version 0
encode mono-8k-mpeg25 0.5 8000 1 -b:a 16k -id3v2_version 0
encode vbr-48k 0.25 48000 2 -q:a 4 -id3v2_version 0
encode tagged-32k 0.25 32000 1 -b:a 64k -id3v2_version 3 -write_id3v1 1 \
    -metadata title=Song -metadata artist=Band
cp ../../tests/data/tone.mp3 "$work/tone.mp3"

mkdir -p mp3probe_fuzz gainshift_fuzz
# seed NAME STEPS: the stream for both targets, the gain shift's after its steps byte.
seed() {
    local name=$1 steps=$2 way=up
    [ "$steps" -ge 0 ] || way=down
    cp "$work/$name.mp3" "mp3probe_fuzz/lame-$name.mp3"
    { printf %b "\\x$(printf %02x $((steps & 255)))"; cat "$work/$name.mp3"; } \
        >"gainshift_fuzz/lame-$name-$way-${steps#-}"
}
seed tone 2
seed stereo-44k -3
seed mono-8k-mpeg25 5
seed vbr-48k -1
seed tagged-32k 1
ls -l mp3probe_fuzz/lame-* gainshift_fuzz/lame-*
