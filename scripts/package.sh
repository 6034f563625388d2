#!/usr/bin/env bash
# Builds what a player installs, into dist/:
#   grvx3-soundtrack-editor_<version>_<arch>.deb          the Linux programs as a Debian package,
#     made by CPack from the install rules, with Debian's hardening flags, its library
#     dependencies found by dpkg-shlibdeps;
#   grvx3-soundtrack-editor-<version>-linux-x86_64.tar.gz  the same Linux programs in one folder
#     for any Linux of glibc 2.36 or newer, with every library they need beyond those of
#     data/portable/base-libraries.txt, found through $ORIGIN run paths;
#   grvx3-soundtrack-editor-<version>-windows-x64.zip     the two Windows programs, the audio
#     converter's DLLs, their licences and readme.txt (CR LF) in one folder, from the Windows
#     build folder (built there when it is not yet).
# Usage: scripts/package.sh [--no-portable] [--no-windows] [--jobs N] [--windows-build FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

Usage() {
    cat <<'USAGE'
Usage: scripts/package.sh [--no-portable] [--no-windows] [--jobs N] [--windows-build FOLDER]
Builds dist/grvx3-soundtrack-editor_<version>_<arch>.deb,
dist/grvx3-soundtrack-editor-<version>-linux-x86_64.tar.gz and
dist/grvx3-soundtrack-editor-<version>-windows-x64.zip.
  --no-portable           leave out the Linux tarball
  --no-windows            leave out the Windows zip
  --jobs N                compile with N jobs (default: the number of processors)
  --windows-build FOLDER  the Windows build folder to take the programs from (default build-win)
  --help                  show this and stop
USAGE
}

portable=yes
windows=yes
jobs=$(nproc)
windowsBuild=build-win
while [ $# -gt 0 ]; do
    case $1 in
        --no-portable) portable=no ;;
        --no-windows) windows=no ;;
        --jobs) jobs=${2:?--jobs needs a number}; shift ;;
        --windows-build) windowsBuild=${2:?--windows-build needs a folder}; shift ;;
        -h | --help) Usage; exit 0 ;;
        *) echo "scripts/package.sh: unknown argument '$1'" >&2; Usage >&2; exit 2 ;;
    esac
    shift
done

scripts/install-deps.sh
mkdir -p dist

# The Linux programs, built for the package alone: no tests, installed below /usr, with the flags
# that Debian builds its own packages with (stack protector, fortified calls, read-only
# relocations bound at start).
# The package preset takes those flags from the environment; the converter's module is linked
# with the programs' flags too.
build=build-pkg
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
GRVX3_PKG_CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
GRVX3_PKG_CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
GRVX3_PKG_LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export GRVX3_PKG_CXXFLAGS GRVX3_PKG_CFLAGS GRVX3_PKG_LDFLAGS
cmake --preset package -B "$build" -DCMAKE_MODULE_LINKER_FLAGS="$GRVX3_PKG_LDFLAGS" >/dev/null
cmake --build "$build" --parallel "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/packages/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "scripts/package.sh: CPack made ${#debs[@]} packages" >&2; exit 1; }
rm -f dist/grvx3-soundtrack-editor_*.deb
cp "${debs[0]}" dist/
echo "dist/$(basename "${debs[0]}")"

if [ "$portable" = yes ]; then
    scripts/package-portable.sh "$build" "$version"
fi

[ "$windows" = yes ] || exit 0

# The Windows programs: those of the Windows build folder, which the Windows tests run, built
# there first when they are not yet (by scripts/build-win.sh, which builds the audio libraries'
# DLLs first).
if [ ! -f "$windowsBuild/build.ninja" ]; then
    scripts/build-win.sh "$windowsBuild" >/dev/null
fi
cmake --build "$windowsBuild" --parallel "$jobs" --target grvx3-soundtrack grvx3-soundtrack-editor \
    grvx3-audio grvx3-pack
# Beside the programs: the converter's and the packs' modules, the DLLs of the libraries they use
# (those of the prefix the build was configured with) and each library's licence text, taken from
# its source package.
deps=$(sed -n 's/^GRVX3_WIN_DEPS:PATH=//p' "$windowsBuild/CMakeCache.txt")
[ -d "$deps/bin" ] && [ -d "$deps/licenses" ] ||
    { echo "scripts/package.sh: $windowsBuild names no audio libraries ('$deps')" >&2; exit 1; }
name=grvx3-soundtrack-editor-$version-windows-x64
stage=$build/zip-stage
rm -rf "$stage" && mkdir -p "$stage/$name/licenses"
cp "$windowsBuild/bin/grvx3-soundtrack-editor.exe" "$windowsBuild/bin/grvx3-soundtrack.exe" \
    "$windowsBuild/bin/grvx3-audio.dll" "$windowsBuild/bin/grvx3-pack.dll" \
    "$windowsBuild/bin/readme.txt" "$deps"/bin/*.dll \
    "$stage/$name/"
# Notepad shows a text with LF line ends as one block.
for license in "$deps"/licenses/*.txt; do
    sed 's/\r$//; s/$/\r/' "$license" >"$stage/$name/licenses/$(basename "$license")"
done
rm -f dist/grvx3-soundtrack-editor-*-windows-x64.zip
(cd "$stage" && cmake -E tar cf "$OLDPWD/dist/$name.zip" --format=zip "$name")
echo "dist/$name.zip"
