#!/usr/bin/env bash
# Lists every source below the folders given that asks which platform it is built for (_WIN32)
# outside a posix/ or win32/ folder, and fails when there is one: each platform's code lives in
# its back-end folders, chosen by the build, so a shared source reads the same on both.
# Usage: PlatformTests.sh FOLDER...
set -euo pipefail
found=$(grep -rnw --include='*.h' --include='*.cpp' --include='*.c' -e '_WIN32' "$@" |
    grep -v -E '/(posix|win32)/' || true)
if [ -n "$found" ]; then
    echo "A shared source asks which platform it is on; move that code into a back end:"
    echo "$found"
    exit 1
fi
echo "No shared source asks which platform it is on."
