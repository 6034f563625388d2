#!/usr/bin/env bash
# Builds the FFmpeg of the portable Linux build's converter: the minimal selection of the Windows
# one (scripts/audio-deps.sh) from the same Debian source package, for Linux x86-64, as shared
# libraries (the LGPL's parts, linked dynamically), so that the tarball carries none of the codec
# libraries Debian's own FFmpeg links. Built with the machine's compiler into
#   ${XDG_CACHE_HOME:-~/.cache}/grvx3/linux-ffmpeg/<key>
# where the key is taken from the source's version, these scripts and the compiler, so a second
# run finds it built and costs nothing. The prefix holds lib/*.so*, include/, lib/pkgconfig/*.pc
# and licenses/: ffmpeg.txt (the LGPL 2.1) and ffmpeg.copyright (the source package's copyright).
# Prints the prefix on standard output, and what it builds on standard error.
# Usage: scripts/build-linux-ffmpeg.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${XDG_CACHE_HOME:-$HOME/.cache}/grvx3/linux-ffmpeg
packages=(ffmpeg)
jobs=$(nproc)
me=build-linux-ffmpeg
source scripts/audio-deps.sh

OpenCache gcc scripts/build-linux-ffmpeg.sh
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

began=$(date +%s)
rm -rf "$work" "$prefix"
mkdir -p "$work"
echo "Building the portable build's FFmpeg ($versions) into $prefix" >&2
FetchSources "$work"
source=$(Source "$work" ffmpeg)
# Bound at start and read-only after, as Debian hardens its own libraries.
BuildMinimalFfmpeg linux "$source" "$work" "$prefix" --cc=gcc \
    --extra-ldflags="-Wl,-z,relro -Wl,-z,now"
cp "$source/debian/copyright" "$prefix/licenses/ffmpeg.copyright"
# The libraries are shipped as they are installed: no symbol tables beyond the dynamic ones.
strip --strip-unneeded "$prefix"/lib/lib*.so.*.*
rm -rf "$work"
touch "$prefix/.complete"
echo "The portable build's FFmpeg built in $(( $(date +%s) - began )) s" >&2
echo "$prefix"
