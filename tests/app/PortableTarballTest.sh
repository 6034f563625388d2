#!/usr/bin/env bash
# The portable Linux build as a player of another Linux gets it: unpacked into a minimal system
# made of nothing but this machine's files of the base list (data/portable/base-libraries.txt:
# glibc, the compiler's run-time libraries, OpenGL's dispatch libraries, X11's and xcb's core,
# Wayland's client libraries, and what those need), a shell and a few of coreutils' programs,
# none of Qt, FFmpeg, LAME, libebur128, mpg123, SQLite, fontconfig or any font. Inside, through
# chroot: every file of the folder finds each library it needs inside the folder or in the base
# list; the programs print their versions; the command-line program converts a FLAC file into a
# slot of a game folder with loudness matching on; the editor starts and stays up offscreen, on an
# X server (Xvfb outside, its socket shared) and on a Wayland compositor (a Weston without a
# screen, its socket made inside). Outside: nothing needs a newer glibc than 2.36 or
# a newer libstdc++ than GCC 12's, install.sh --user adds a desktop entry that starts the folder's
# editor, and every bundled package's licence is there.
# Needs root (chroot and mounts, in a mount namespace of its own that vanishes with it).
# Usage: PortableTarballTest.sh TARBALL SOURCE-DIR [SCREENSHOT.png]
set -euo pipefail
tarball=$(realpath "$1") source=$(realpath "$2") screenshot=${3:-}
fail() { echo "FAILED: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
    echo "the portable build's chroot test needs root: left out"
    exit 0
fi
# The mounts below are this run's alone and end with it. Inside a chroot, whose root is no mount
# point, the propagation of the root cannot be changed: there the namespace keeps it, and the
# clean-up's unmounting is what takes the mounts away.
if [ -z "${GRVX3_PORTABLE_NAMESPACE:-}" ]; then
    propagation=private
    mountpoint -q / || propagation=unchanged
    exec env GRVX3_PORTABLE_NAMESPACE=1 unshare --mount --propagation "$propagation" \
        bash "$0" "$@"
fi
begun=$(date +%s.%N)
work=$(mktemp -d)
xvfb= weston=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    [ -n "$weston" ] && kill "$weston" 2>/dev/null
    for mount in proc dev tmp/.X11-unix; do
        umount "$work/root/$mount" 2>/dev/null || true
    done
    # A mount that is still there (its umount failed) is left whole: never the host's /dev.
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
root=$work/root
mapfile -t base < <(grep -v '^#' "$source/data/portable/base-libraries.txt" | grep .)

# The minimal system: the Debian packages that hold this machine's base libraries, and those that
# the base libraries need in turn, as whole packages with the merged /usr's links.
mkdir -p "$root"/usr/{bin,lib,lib64,sbin} "$root"/{proc,dev,tmp,etc} "$root/opt/Portable Games"
for link in bin lib lib64 sbin; do ln -s "usr/$link" "$root/$link"; done
libraries=()
for soname in "${base[@]}"; do
    while read -r path; do libraries+=("$path"); done < <(ldconfig -p |
        awk -v name="$soname" '$1 == name && /x86-64/ { print $NF }')
done
declare -A files=()
for path in "${libraries[@]}"; do
    for needed in "$path" $(ldd "$path" | awk '$2 == "=>" { print $3 }'); do
        files[$(realpath "$needed")]=1
    done
done
declare -A packages=()
owners=$("$source/scripts/packages-of.sh" "${!files[@]}") || fail "a base library is no package's"
while read -r package; do packages[$package]=1; done <<<"$owners"
for package in "${!packages[@]}"; do
    dpkg -L "$package" | while read -r path; do
        [ -d "$path" ] && [ ! -L "$path" ] && continue
        printf '%s\n' "${path#/}"
    done
done | tar -C / --no-recursion --keep-directory-symlink -cf - -T - 2>/dev/null |
    tar -C "$root" --keep-directory-symlink -xf -
# A shell and the few programs the start script and this test run, which need glibc alone.
for tool in dash timeout readlink dirname cat env; do
    path=$(command -v "$tool")
    others=$(ldd "$path" | awk '$2 == "=>" { print $1 }' | grep -vx 'libc.so.6' || true)
    [ -z "$others" ] || fail "$tool needs more than glibc: $others"
    cp "$path" "$root/usr/bin/$tool"
done
ln -s dash "$root/usr/bin/sh"
echo "the minimal system: ${#packages[@]} packages ($(du -sm "$root" | cut -f1) MB): $(
    printf '%s\n' "${!packages[@]}" | LC_ALL=C sort | tr '\n' ' ')"
for absent in libQt6Core.so.6 libavcodec.so.59 libmp3lame.so.0 libebur128.so.1 libmpg123.so.0 \
    libsqlite3.so.0 libfontconfig.so.1 libfreetype.so.6 libz.so.1; do
    [ -z "$(find "$root" -name "$absent*" -print -quit)" ] ||
        fail "the minimal system holds $absent, which the folder is to bring"
done
[ -z "$(find "$root" -name '*.ttf' -print -quit)" ] || fail "the minimal system holds a font"

# The folder, unpacked where a player might, below a name with a space.
tar -C "$root/opt/Portable Games" -xzf "$tarball"
name=$(basename "$tarball" -linux-x86_64.tar.gz)
folder=/opt/Portable\ Games/$name
top=$root$folder
[ -x "$top/grvx3-soundtrack-editor" ] || fail "the tarball holds no folder $name"
# chroot, env and timeout each replace themselves by the next, so a program started in the
# background here has the process id that $! names.
inside=(chroot "$root" /usr/bin/env -i HOME=/home XDG_CONFIG_HOME=/home/config
    XDG_CACHE_HOME=/home/cache XDG_RUNTIME_DIR=/home/run PATH=/usr/bin)
Inside() { "${inside[@]}" "$@"; }
mkdir -p "$root/home/run" && chmod 700 "$root/home/run"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"

# Every file the loader reads: its libraries are the folder's own or of the base list; nothing
# asks for a glibc newer than 2.36, or more of libstdc++ and libgcc than GCC 12 gives.
elves=()
while IFS= read -r -d '' file; do
    magic=
    LC_ALL=C IFS= read -r -N 4 magic <"$file" || true
    [ "$magic" = $'\x7fELF' ] && elves+=("${file#"$top"/}")
done < <(find "$top" -type f -print0)
[ ${#elves[@]} -gt 50 ] || fail "the folder holds only these programs and libraries: ${elves[*]}"
# One run of the minimal system's loader lists them all, each after a line naming it.
listing=$(Inside /bin/sh -c 'for elf; do
        echo "== $elf"
        /lib64/ld-linux-x86-64.so.2 --list "$elf" 2>&1 || echo "cannot be loaded"
    done' sh "${elves[@]/#/$folder/}")
# Each file's libraries resolve, inside the folder or to a base library.
faults=$(awk -v folder="$folder/" -v baseList="$(printf '%s\n' "${base[@]}")" '
    BEGIN { n = split(baseList, names, "\n"); for (i = 1; i <= n; i++) isBase[names[i]] = 1 }
    /^== / { elf = substr($0, 4); next }
    /not found|cannot be loaded/ { print elf ": " $0; next }
    / => / {
        soname = $1; path = $0; sub(/.* => /, "", path); sub(/ \(0x[0-9a-f]*\)$/, "", path)
        if (index(path, folder) != 1 && !(soname in isBase))
            print elf " takes " soname " from the system (" path ")"
    }' <<<"$listing")
[ -z "$faults" ] || fail "in the minimal system:
$faults"
versions=$(cd "$top" && readelf -V --wide "${elves[@]}" |
    awk '/^File: / { file = $2 } match($0, /Name: [A-Z+]+_[0-9.]+/) {
        print substr($0, RSTART + 6, RLENGTH - 6), file }')
for floor in GLIBC_2.36 GLIBCXX_3.4.30 CXXABI_1.3.13 GCC_12.0.0; do
    newest=$( (grep "^${floor%_*}_" <<<"$versions" || true; echo "$floor") | sort -V -k1,1 |
        tail -n 1)
    [ "${newest%% *}" = "$floor" ] || fail "${newest#* } asks for ${newest%% *}, newer than $floor"
done

# The programs run: their versions, then a FLAC file converted into a slot, matched in loudness.
version=$(sed -n 's/^project(grvx3-soundtrack-editor VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
for program in grvx3-soundtrack grvx3-soundtrack-editor; do
    out=$(Inside "$folder/$program" --version 2>&1) || fail "$program --version failed: $out"
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
done
ffmpeg -v error -f lavfi -i "sine=f=330:d=6" -ac 2 -ar 44100 -c:a libmp3lame -b:a 128k \
    "$work/stock.mp3" || fail "no MP3 fixture"
ffmpeg -v error -f lavfi -i "sine=f=440:d=3" -af volume=-20dB -ac 1 -ar 48000 -c:a flac \
    "$root/home/tone.flac" || fail "no FLAC fixture"
"$source/scripts/make-game-folder.sh" "$root/game" --audio "$work/stock.mp3" >/dev/null
Inside "$folder/grvx3-soundtrack" game-folder /game >/dev/null || fail "game-folder /game failed"
out=$(Inside "$folder/grvx3-soundtrack" change 2 /home/tone.flac --loudness on 2>&1) ||
    fail "the conversion failed: $out"
echo "change 2 tone.flac --loudness on: $out"
grep -q 'converted from FLAC (48 kHz mono)' <<<"$out" || fail "no conversion was reported: $out"
# The fixture lies some 20 LU under the stock track: matched, it is brought within 0.3 LU of it.
reached=$(sed -n 's/^The new track plays at \(-*[0-9.]*\) LUFS, the stock track at \(-*[0-9.]*\) LUFS.*/\1 \2/p' \
    <<<"$out")
[ -n "$reached" ] || fail "no loudness was reported: $out"
awk -v new="${reached% *}" -v stock="${reached#* }" \
    'BEGIN { exit !(new - stock <= 0.3 && stock - new <= 0.3) }' ||
    fail "the converted track was not matched to its stock track's loudness: $out"
stem=$(cut -d, -f2 "$source/data/TrackStems.txt")
music=$(find "$root/game" -iname "$stem.mus" ! -iname '*.orig.mus' | head -n 1)
codec=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$music")
[ "$codec" = mp3 ] || fail "the converted slot holds '$codec', not MP3"
[ -n "$(find "$root/game" -iname "$stem.orig.mus")" ] || fail "the slot kept no backup"

# The editor stays up offscreen, on an X server and on a Wayland compositor, where its window is
# shown.
status=0
Inside QT_QPA_PLATFORM=offscreen timeout 3 "$folder/grvx3-soundtrack-editor" \
    >"$work/offscreen.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the editor ended offscreen with status $status: $(cat "$work/offscreen.log")"
# Xvfb picks a display no other server holds and names it once it takes connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
display=$(timeout 20 head -n 1 "$work/display") || true
[ -n "$display" ] && [ -S "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
"${inside[@]}" DISPLAY=":$display" QT_QPA_PLATFORM=xcb timeout 60 \
    "$folder/grvx3-soundtrack-editor" >"$work/xcb.log" 2>&1 &
editor=$!
shown=
for _ in $(seq 100); do
    shown=$(DISPLAY=":$display" xdotool search --onlyvisible --class grvx3-soundtrack-editor \
        2>/dev/null | head -n 1) && [ -n "$shown" ] && break
    sleep 0.1
done
[ -n "$shown" ] || fail "no window of the editor was shown on the X server: $(cat "$work/xcb.log")"
title=$(DISPLAY=":$display" xdotool getwindowname "$shown")
sleep 1
if [ -n "$screenshot" ]; then
    ffmpeg -v error -y -f x11grab -video_size 1024x768 -i ":$display" -frames:v 1 "$screenshot" ||
        fail "no screenshot of the X server"
fi
# Still up a second after its window was shown; then it is stopped.
kill -0 "$editor" 2>/dev/null || fail "the editor ended on the X server: $(cat "$work/xcb.log")"
kill "$editor"
wait "$editor" || true
echo "the editor showed its window '$title' on the X server${screenshot:+ (picture: $screenshot)}"
# Weston without a screen, its socket made in the minimal system's runtime folder. The editor's
# requests, which libwayland-client writes out, tell that it made a top-level window, took the
# compositor's first configuration and drew into it.
XDG_RUNTIME_DIR=$root/home/run weston --backend=headless-backend.so --shell=kiosk-shell.so \
    --socket=wayland-grvx3 --idle-time=0 >"$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do [ -S "$root/home/run/wayland-grvx3" ] && break; sleep 0.05; done
[ -S "$root/home/run/wayland-grvx3" ] || fail "weston did not start: $(cat "$work/weston.log")"
status=0
Inside WAYLAND_DISPLAY=wayland-grvx3 QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client timeout 4 \
    "$folder/grvx3-soundtrack-editor" >"$work/wayland.log" 2>&1 || status=$?
[ "$status" -eq 124 ] ||
    fail "the editor ended on Wayland with status $status: $(grep -v '^\[' "$work/wayland.log")"
for request in 'xdg_surface@[0-9]*\.get_toplevel' 'xdg_surface@[0-9]*\.ack_configure' \
    'wl_surface@[0-9]*\.attach'; do
    grep -q " -> $request" "$work/wayland.log" ||
        fail "on Wayland the editor never asked $request: $(grep -v '^\[' "$work/wayland.log")"
done
title=$(sed -n 's/.* -> xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$work/wayland.log" | tail -n 1)
echo "the editor showed its window '$title' on a Wayland compositor"

# The licences: the project's and one for each package of the folder's libraries and fonts.
cmp -s "$top/LICENSE" "$source/LICENSE" || fail "the folder's LICENSE is not the project's"
for package in libqt6core6 libmp3lame0 libebur128-1 libmpg123-0 libout123-0 libsqlite3-dev \
    fonts-liberation2 ffmpeg; do
    [ -s "$top/licenses/$package.copyright" ] || fail "the folder has no licence of $package"
done
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$top/licenses/ffmpeg.txt" ||
    fail "the folder has no LGPL text for its FFmpeg"
# The converter's FFmpeg is the folder's minimal one, not Debian's with its codec libraries; and
# nothing of the folder comes from a library or a Debian package with files under GPL 2 only,
# which this GPL 3 program may not be combined with.
# Upstream projects with files under GPL 2 only, found by the name of a file or a Debian package
# (the licences are named after theirs) or by the upstream name in a licence.
gpl2Only=(zvbi)
debianFfmpeg=(libavcodec59 libavformat59 libavutil57 libswresample4 libx264 libx265 libaom
    libcodec2 libSvtAv1Enc librav1e librsvg libdav1d libvpx libgsm libshine libsnappy libsoxr
    libspeex libtheora libtwolame libwebp libzmq libopenmpt libbluray libchromaprint libgme
    libssh-gcrypt libva libvdpau libOpenCL libmfx libxvidcore libjxl libopenjp2)
for name in "${gpl2Only[@]/#/*}" "${debianFfmpeg[@]}"; do
    found=$(cd "$top" && find . -iname "$name*" | head -n 3 | tr '\n' ' ')
    [ -z "$found" ] || fail "the folder holds ${name#\*}: $found"
done
for name in "${gpl2Only[@]}"; do
    licence=$(grep -il "^Upstream-Name: *$name *$" "$top"/licenses/* || true)
    [ -z "$licence" ] || fail "the folder holds $name, which has files under GPL 2 only: $licence"
done

# install.sh --user: a desktop entry that starts this folder's editor, and its icon; --remove.
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
"$top/install.sh" --user >/dev/null || fail "install.sh --user failed"
entry=$HOME/.local/share/applications/net.grvx3.SoundtrackEditor.desktop
[ -f "$entry" ] || fail "install.sh wrote no desktop entry"
exec=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec" = "\"$top/grvx3-soundtrack-editor\"" ] || fail "the entry starts $exec"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the installed entry does not validate"
fi
for size in 32 48 256; do
    [ -s "$HOME/.local/share/icons/hicolor/${size}x$size/apps/net.grvx3.SoundtrackEditor.png" ] ||
        fail "install.sh put no ${size}x$size icon"
done
"$top/install.sh" --user --remove >/dev/null || fail "install.sh --user --remove failed"
[ ! -e "$entry" ] || fail "install.sh --remove left the entry"
# A folder whose name holds what the Exec key must escape: a double quote and a dollar sign are
# escaped within the quotes, that backslash doubled as a string value, a percent sign doubled.
odd=$work/'a "b" $c 5%'
mkdir -p "$odd"
cp -r "$top/install.sh" "$top/share" "$odd/"
"$odd/install.sh" --user >/dev/null || fail "install.sh --user failed below a folder of an odd name"
exec=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec" = "\"$work/a \\\\\"b\\\\\" \\\\\$c 5%%/grvx3-soundtrack-editor\"" ] ||
    fail "below a folder of an odd name the entry starts $exec"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the entry below a folder of an odd name does not validate"
fi

echo "the portable build $(basename "$tarball") ($(du -k "$tarball" | cut -f1) KB) ran in a" \
    "minimal system in $(awk -v begun="$begun" -v now="$(date +%s.%N)" \
        'BEGIN { printf "%.1f", now - begun }') s"
