#!/usr/bin/env bash
# Checks that the C and C++ sources are formatted as the checked-in .clang-format says: the code,
# the tests and the fuzz targets, and the benchmarks. In a git checkout the sources are the
# tracked files; in a tree without git, such as an unpacked archive, they are found on disk in
# the same folders, build folders left out, so the check runs there too.
# Usage: scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The sources, each ended by a NUL.
ListSources() {
    # Only a checkout whose top is this tree counts: an archive unpacked inside some other
    # repository would otherwise list that repository's files, or none.
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' \
            'fuzz/*.h' 'bench/*.c' 'bench/*.cpp'
    else
        find src tests fuzz -type d -name 'build*' -prune -o -type f \
            \( -name '*.cpp' -o -name '*.h' \) -print0
        find bench -type d -name 'build*' -prune -o -type f \
            \( -name '*.c' -o -name '*.cpp' \) -print0
    fi
}

mapfile -d '' sources < <(ListSources)
wait "$!" # the listing's own failure, which the redirection above does not report
if [ ${#sources[@]} -eq 0 ]; then
    echo "check-format.sh: no sources found" >&2
    exit 1
fi
clang-format --dry-run -Werror "${sources[@]}"
echo "${#sources[@]} files formatted as .clang-format says"
