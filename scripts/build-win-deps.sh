#!/usr/bin/env bash
# Builds the libraries the Windows converter and pack modules need, with Debian's mingw-w64 cross
# compiler, as DLLs: FFmpeg (a minimal set of demuxers and decoders), LAME, libebur128, zlib,
# libzip and Nettle's libnettle. The
# sources are Debian's own source packages, fetched with apt-get source through a deb-src list of
# this script's own, so apt checks them against the archive's signed indexes
# (scripts/audio-deps.sh, whose FFmpeg build the portable Linux build shares). They are built into
#   ${XDG_CACHE_HOME:-~/.cache}/grvx3/win-deps/<key>
# where the key is taken from the source packages' versions and these scripts, so a second run
# finds them built and costs nothing. The prefix holds bin/*.dll, lib/*.dll.a, include/, licenses/
# (each library's licence text from its source package) and lib/pkgconfig/*.pc for
# PKG_CONFIG_LIBDIR.
# Prints the prefix on standard output, and what it builds on standard error.
# Usage: scripts/build-win-deps.sh [--print-prefix]
#   --print-prefix  print the prefix when it is built already, else nothing; build nothing
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${XDG_CACHE_HOME:-$HOME/.cache}/grvx3/win-deps
packages=(ffmpeg lame libebur128 zlib libzip nettle)
host=x86_64-w64-mingw32
jobs=$(nproc)

me=build-win-deps
# The fetch through apt and the FFmpeg build the portable Linux build shares.
source scripts/audio-deps.sh

# The key takes in this recipe and the cross compiler.
OpenCache $host-gcc-posix scripts/build-win-deps.sh
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
[ "${1:-}" = --print-prefix ] && exit 0

began=$(date +%s)
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/licenses" "$prefix/lib/pkgconfig"
echo "Building the Windows libraries into $prefix:" >&2
echo "$versions" | sed 's/^/  /' >&2

FetchSources "$work"

cross=(CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
    STRIP=$host-strip)
# The DLLs carry no symbol tables and no dependency on libgcc's or winpthread's DLLs.
ldflags="-s -static-libgcc"
CMakeBuild() {
    local source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -G Ninja -Wno-dev \
        -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
        -DCMAKE_C_COMPILER=$host-gcc-posix -DCMAKE_RC_COMPILER=$host-windres \
        -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$host" \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DBUILD_SHARED_LIBS=ON "$@" >"$build.log" 2>&1 &&
        cmake --build "$build" --parallel "$jobs" >>"$build.log" 2>&1 &&
        cmake --install "$build" >>"$build.log" 2>&1 ||
        { tail -n 40 "$build.log" >&2; return 1; }
}

BuildZlibAndLibzip() {
    local zlib libzip
    zlib=$(Source "$work" zlib)
    # Debian's zlib source leaves out zlib's Windows build files, so the DLL is compiled here
    # from the library's own sources, as zlib's Windows makefile does: zlib1.dll, libz.dll.a.
    mkdir -p "$prefix/bin" "$prefix/include"
    (cd "$zlib" && $host-gcc-posix -O2 -shared -o "$prefix/bin/zlib1.dll" \
        adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
        inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c \
        -Wl,--out-implib,"$prefix/lib/libz.dll.a" $ldflags >"$work/zlib.log" 2>&1 &&
        cp zlib.h zconf.h "$prefix/include/") || { tail -n 40 "$work/zlib.log" >&2; return 1; }
    sed -e "s|@prefix@|$prefix|" -e 's|@exec_prefix@|${prefix}|' -e 's|@libdir@|${prefix}/lib|' \
        -e 's|@sharedlibdir@|${prefix}/lib|' -e 's|@includedir@|${prefix}/include|' \
        -e "s|@VERSION@|$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib/zlib.h")|" \
        "$zlib/zlib.pc.in" >"$prefix/lib/pkgconfig/zlib.pc"
    cp "$zlib/LICENSE" "$prefix/licenses/zlib.txt"
    libzip=$(Source "$work" libzip)
    # Only zlib's deflate: no other compressor, no encryption, no tools, tests or examples. So
    # libzip needs no crypto library; the packs' SHA-256 comes from Nettle (BuildNettle).
    CMakeBuild "$libzip" "$work/libzip-build" -DZLIB_ROOT="$prefix" \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOC=OFF -DBUILD_OSSFUZZ=OFF
    cp "$libzip/LICENSE" "$prefix/licenses/libzip.txt"
}

# The packs' SHA-256: libnettle alone, without the public-key half (libhogweed and GMP), OpenSSL's
# glue or the manual. Its command-line tools are built with it, and left out of the prefix.
BuildNettle() {
    local source
    source=$(Source "$work" nettle)
    # Debian's patches leave aclocal.m4 newer than the configuration header's stamp, which make
    # would then build again with autoheader; the header is as the sources give it.
    touch "$source/stamp-h.in" && touch "$source/config.h.in"
    (cd "$source" && ./configure --host=$host "${cross[@]}" --prefix="$prefix" \
        --enable-shared --disable-static --disable-public-key --disable-openssl \
        --disable-documentation CFLAGS="-O2" LDFLAGS="$ldflags" >"$work/nettle.log" 2>&1 &&
        make -j"$jobs" >>"$work/nettle.log" 2>&1 && make install >>"$work/nettle.log" 2>&1) ||
        { tail -n 40 "$work/nettle.log" >&2; return 1; }
    rm -f "$prefix"/bin/*.exe
    # Nettle is offered under LGPL-3+ or GPL-2+; the programs take it under LGPL-3+.
    cp "$source/COPYING.LESSERv3" "$prefix/licenses/nettle.txt"
}

BuildEbur128() {
    local source
    source=$(Source "$work" libebur128)
    CMakeBuild "$source" "$work/ebur128-build" -DBUILD_STATIC_LIBS=OFF
    cp "$source/COPYING" "$prefix/licenses/libebur128.txt"
}

BuildLame() {
    local source
    source=$(Source "$work" lame)
    # Its export list names lame_init_old, which 3.100 no longer has; a DLL cannot export it.
    sed -i '/^lame_init_old$/d' "$source/include/libmp3lame.sym"
    (cd "$source" && ./configure --host=$host "${cross[@]}" --prefix="$prefix" \
        --disable-frontend --enable-shared --disable-static \
        --disable-gtktest --disable-analyzer-hooks --enable-nasm=no \
        CFLAGS="-O2" LDFLAGS="$ldflags" >"$work/lame.log" 2>&1 &&
        make -j"$jobs" >>"$work/lame.log" 2>&1 && make install >>"$work/lame.log" 2>&1) ||
        { tail -n 40 "$work/lame.log" >&2; return 1; }
    # LAME installs no pkg-config file; this one lets the converter find it as it finds the rest.
    cat >"$prefix/lib/pkgconfig/mp3lame.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: mp3lame
Description: LAME MP3 encoder
Version: $(sed -n 's/^#define LAME_MAJOR_VERSION[ \t]*\([0-9]*\).*/\1/p' "$source/include/lame.h").$(sed -n 's/^#define LAME_MINOR_VERSION[ \t]*\([0-9]*\).*/\1/p' "$source/include/lame.h")
Libs: -L\${libdir} -lmp3lame
Cflags: -I\${includedir}
PC
    cp "$source/COPYING" "$prefix/licenses/lame.txt"
}

# FFmpeg's minimal build (audio-deps.sh), cross-compiled.
BuildFfmpeg() {
    BuildMinimalFfmpeg windows "$(Source "$work" ffmpeg)" "$work" "$prefix" \
        --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=$host- \
        --cc=$host-gcc-posix --cxx=$host-g++-posix \
        --extra-ldflags="$ldflags" --extra-libs="-Wl,-Bstatic -lwinpthread -Wl,-Bdynamic"
}

# FFmpeg takes most of the time; the others build beside it, each with its log in the work folder.
failed=0
Timed() {
    local started=$SECONDS
    "$@" || return 1
    echo "  ${1#Build}: $(( SECONDS - started )) s" >&2
}
Timed BuildZlibAndLibzip & zipJob=$!
Timed BuildEbur128 & ebur128Job=$!
Timed BuildLame & lameJob=$!
Timed BuildNettle & nettleJob=$!
Timed BuildFfmpeg || failed=1
for job in $zipJob $ebur128Job $lameJob $nettleJob; do
    wait "$job" || failed=1
done
if [ $failed -ne 0 ]; then
    echo "build-win-deps: a library failed to build; its log is in $work" >&2
    exit 1
fi

# FFmpeg's definition files for Microsoft's linker are of no use to mingw-w64.
rm -f "$prefix"/bin/*.lib "$prefix"/lib/*.la
rm -rf "$work"
touch "$prefix/.complete"
echo "Windows libraries built in $(( $(date +%s) - began )) s" >&2
echo "$prefix"
