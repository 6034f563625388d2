#!/usr/bin/env bash
# Builds dist/grvx3-soundtrack-editor-<version>-linux-x86_64.tar.gz from the package's build
# folder: one folder with both Linux programs, the converter's module (built again against the
# minimal FFmpeg of scripts/build-linux-ffmpeg.sh) and the packs' module, and every shared library
# they, the window's platform plugins and the preview's sound outputs need that is not one of the
# system's (data/portable/base-libraries.txt), each found beside the others through a run path
# relative to its own file; the window's font with a font configuration that finds it; the licence
# of the project, of FFmpeg and of every Debian package a file was taken from; and install.sh,
# which adds the editor to the user's desktop menu. scripts/package.sh runs it after the .deb.
# Usage: scripts/package-portable.sh BUILD-FOLDER VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?the build folder of the package is needed}
version=${2:?the version is needed}
fail() { echo "scripts/package-portable.sh: $*" >&2; exit 1; }

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
systemLib=/usr/lib/$multiarch
name=grvx3-soundtrack-editor-$version
stage=$build/portable-stage
top=$stage/$name
rm -rf "$stage"
# The install rules lay out the programs, the module, the readme and the icons as the .deb does,
# below the folder instead of /usr, stripped.
cmake --install "$build" --prefix "$top" --strip >/dev/null
rm -rf "$top/share/man" "$top/share/doc" "$top/share/lintian" "$top/share/metainfo"
lib=$top/lib
module=$lib/$multiarch/grvx3-soundtrack-editor/grvx3-audio.so
[ -f "$module" ] || fail "the install rules put no converter module at ${module#"$top"/}"
packModule=$lib/$multiarch/grvx3-soundtrack-editor/grvx3-pack.so
[ -f "$packModule" ] || fail "the install rules put no pack module at ${packModule#"$top"/}"

# The converter's module of the folder decodes with an FFmpeg of its own, the minimal one of the
# Windows build (scripts/build-linux-ffmpeg.sh): Debian's links some forty codec libraries the
# converter never uses, one of them with files under GPL 2 only. The module is built again against
# it, in a build folder of its own with the package build's compilers and flags; the .deb keeps
# Debian's FFmpeg.
ffmpeg=$(scripts/build-linux-ffmpeg.sh) || fail "the portable build's FFmpeg was not built"
moduleBuild=$build/portable-module
Cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# pkg-config's findings stay in the folder's cache: an FFmpeg of another key needs a new folder.
cmp -s "$moduleBuild/ffmpeg-prefix" - <<<"$ffmpeg" || rm -rf "$moduleBuild"
mkdir -p "$moduleBuild"
PKG_CONFIG_PATH=$ffmpeg/lib/pkgconfig cmake -S . -B "$moduleBuild" -G "$(Cached CMAKE_GENERATOR)" \
    -DCMAKE_BUILD_TYPE="$(Cached CMAKE_BUILD_TYPE)" -DBUILD_TESTING=OFF \
    -DCMAKE_C_COMPILER="$(Cached CMAKE_C_COMPILER)" \
    -DCMAKE_CXX_COMPILER="$(Cached CMAKE_CXX_COMPILER)" \
    -DCMAKE_C_FLAGS="$(Cached CMAKE_C_FLAGS)" -DCMAKE_CXX_FLAGS="$(Cached CMAKE_CXX_FLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(Cached CMAKE_MODULE_LINKER_FLAGS)" >/dev/null
echo "$ffmpeg" >"$moduleBuild/ffmpeg-prefix"
PKG_CONFIG_PATH=$ffmpeg/lib/pkgconfig cmake --build "$moduleBuild" --target grvx3-audio >/dev/null
strip -o "$module" "$moduleBuild/bin/grvx3-audio.so"

# The window's platform plugins (X11, Wayland, and offscreen for a run without a display) with
# what they load in turn, the input methods, and libout123's PulseAudio and ALSA outputs.
qtPlugins=$systemLib/qt6/plugins
plugins=(
    platforms/libqxcb.so platforms/libqwayland-egl.so platforms/libqwayland-generic.so
    platforms/libqoffscreen.so
    xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
    wayland-shell-integration/libxdg-shell.so wayland-shell-integration/libwl-shell-plugin.so
    wayland-decoration-client/libbradient.so
    wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
    wayland-graphics-integration-client/libshm-emulation-server.so
    wayland-graphics-integration-client/libdmabuf-server.so
    wayland-graphics-integration-client/libdrm-egl-server.so
    platforminputcontexts/libcomposeplatforminputcontextplugin.so
    platforminputcontexts/libibusplatforminputcontextplugin.so
)
outputs=(output_pulse.so output_alsa.so)

declare -A isBase=()
while read -r soname; do
    isBase[$soname]=1
done < <(grep -v '^#' data/portable/base-libraries.txt | grep .)

# Every file of the folder that the loader reads, with the run path that finds its libraries:
# DT_RPATH rather than DT_RUNPATH, which is searched before LD_LIBRARY_PATH, so a launcher's
# own library path (Steam sets one) never swaps a library of the folder for another build.
declare -A bundled=()  # soname -> the system's file
declare -A sourceFile=()  # a file of the folder -> the system's file it was taken from
queue=()
Place() {  # FILE-OF-THE-FOLDER RUN-PATH
    patchelf --force-rpath --set-rpath "$2" "$1"
    queue+=("$1")
}
Place "$top/bin/grvx3-soundtrack" '$ORIGIN/../lib'
Place "$top/bin/grvx3-soundtrack-editor" '$ORIGIN/../lib'
Place "$module" '$ORIGIN/../..'
Place "$packModule" '$ORIGIN/../..'
for plugin in "${plugins[@]}"; do
    [ -f "$qtPlugins/$plugin" ] || fail "no Qt plugin $qtPlugins/$plugin (scripts/install-deps.sh)"
    mkdir -p "$lib/qt6/plugins/$(dirname "$plugin")"
    cp "$qtPlugins/$plugin" "$lib/qt6/plugins/$plugin"
    sourceFile[$lib/qt6/plugins/$plugin]=$qtPlugins/$plugin
    Place "$lib/qt6/plugins/$plugin" '$ORIGIN/../../..'
done
mkdir -p "$lib/mpg123"
for output in "${outputs[@]}"; do
    cp "$systemLib/mpg123/$output" "$lib/mpg123/"
    sourceFile[$lib/mpg123/$output]=$systemLib/mpg123/$output
    Place "$lib/mpg123/$output" '$ORIGIN/..'
done
# Each library a file needs, found where this machine's loader finds it, is copied under its
# soname and searched in turn; a library of the base list is the system's and is not followed.
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    # The system's own file tells where its libraries are: its run path, if any, is its own. The
    # FFmpeg libraries are the folder's own.
    found=$(LD_LIBRARY_PATH=$ffmpeg/lib ldd "${sourceFile[$file]:-$file}")
    for soname in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ -n "${isBase[$soname]:-}" ] && continue
        [ -n "${bundled[$soname]:-}" ] && continue
        path=$(awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }' <<<"$found")
        [ -f "$path" ] || fail "${file#"$top"/} needs $soname, which this machine does not have"
        bundled[$soname]=$path
        cp -L "$path" "$lib/$soname"
        chmod u+w "$lib/$soname"
        sourceFile[$lib/$soname]=$(realpath "$path")
        Place "$lib/$soname" '$ORIGIN'
    done
done

for path in "$ffmpeg"/lib/lib*.so.*.*; do
    soname=$(basename "${path%.*.*}")
    [ "${bundled[$soname]:-}" -ef "$path" ] ||
        fail "the folder's $soname is ${bundled[$soname]:-none}, not the one of $ffmpeg"
done

# Qt finds its plugins through the qt.conf beside the programs; fontconfig its configuration, and
# libout123 its outputs, through the variables the start scripts set.
cat >"$top/bin/qt.conf" <<'QTCONF'
[Paths]
Prefix = ..
Plugins = lib/qt6/plugins
QTCONF
fontSource=/usr/share/fonts/truetype/liberation2
mkdir -p "$top/share/fonts"
# The window draws with Liberation Sans; the serif and mono faces would add 2.6 MB unused.
cp "$fontSource"/LiberationSans-*.ttf "$top/share/fonts/"
for face in "$fontSource"/LiberationSans-*.ttf; do
    sourceFile[$top/share/fonts/$(basename "$face")]=$face
done
mkdir -p "$top/etc/fonts"
cp data/portable/fonts.conf "$top/etc/fonts/fonts.conf"
for program in grvx3-soundtrack grvx3-soundtrack-editor; do
    sed "s/@PROGRAM@/$program/" data/portable/start.sh.in >"$top/$program"
    chmod 755 "$top/$program"
done
cp data/portable/install.sh "$top/install.sh"
chmod 755 "$top/install.sh"

# The licences: the project's, FFmpeg's (its LGPL 2.1 and its source package's copyright file), and
# the copyright file of each Debian package a file came from.
cp LICENSE "$top/LICENSE"
mkdir -p "$top/licenses"
cp "$ffmpeg"/licenses/* "$top/licenses/"
# SQLite is linked into both programs from its static library, and GCC's C++ library into the
# command-line program.
taken=()
for path in "${sourceFile[@]}"; do
    [ "${path#"$ffmpeg"/}" = "$path" ] && taken+=("$path")
done
sqlite=$(Cached GRVX3_SQLITE3_STATIC)
[ -f "$sqlite" ] && taken+=("$sqlite")
taken+=("$(realpath "$(g++ -print-file-name=libstdc++.a)")")
declare -A packages=()
owners=$(scripts/packages-of.sh "${taken[@]}") || fail "a file of the folder is no package's"
while read -r package; do packages[$package]=1; done <<<"$owners"
for package in "${!packages[@]}"; do
    cp -L "/usr/share/doc/$package/copyright" "$top/licenses/$package.copyright" ||
        fail "the package $package has no copyright file"
done

tarball=dist/$name-linux-x86_64.tar.gz
rm -f dist/grvx3-soundtrack-editor-*-linux-x86_64.tar.gz
mkdir -p dist
# Owned by no one in particular, dated by the build, in name order: the same sources give the same
# archive bytes. gzip's default level: -9 takes three times as long (21 s against 7 s) for 0.4 MB
# less.
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$(git log -1 --format=%ct 2>/dev/null || date +%s)" -cf - "$name" |
    gzip -n >"$tarball"
echo "$tarball ($(du -k "$tarball" | cut -f1) KB; ${#bundled[@]} libraries from ${#packages[@]} packages)"
