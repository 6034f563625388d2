#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and the machine lacks.
# Usage: scripts/install-deps.sh [EXTRA-PACKAGE...]
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libsqlite3-dev
    libzip-dev nettle-dev nlohmann-json3-dev # a soundtrack as one file: its zip, hashes, manifest
    libmpg123-dev mpg123 # mpg123 holds libout123's PulseAudio and ALSA output modules
    # the converter's decoders, resampler and encoder, and its loudness meter
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libmp3lame-dev libebur128-dev
    ffmpeg sox # the converter's tests write their own sine fixtures with them
    googletest libgtest-dev libgmock-dev
    clang-format
    qt6-base-dev libfontconfig-dev fonts-dejavu-core
    qt6-wayland # the portable build carries the window's Wayland platform plugin
    patchelf # the portable build's libraries find one another beside themselves
    make nasm # the portable build's FFmpeg: its makefiles, and its x86 parts assembled
    fonts-liberation2 # the window's labels: the family closest to the design font's widths
    xvfb xauth
    weston # a Wayland compositor without a screen, for the portable build's Wayland plugin
    # the screen reader's view of the window: a session bus, the accessibility bus and registry,
    # an AT-SPI client, and keys pressed through the X server
    dbus-daemon at-spi2-core python3-pyatspi xdotool
    desktop-file-utils appstream
    # the Debian package: CPack's DEB generator runs dpkg-shlibdeps and file; lintian checks it
    dpkg-dev file lintian
    # mkfs.ext4, mount -o loop and setpriv for the tests of file-system faults
    e2fsprogs mount util-linux
    strace # the count of a command's opens of a prefix's registry
    clang libclang-rt-14-dev
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
