#!/usr/bin/env bash
# Fails when the program at $1 names, among the shared libraries it needs, one that matches the
# extended regular expression $2. Usage: NeededLibraries.sh PROGRAM PATTERN
set -euo pipefail
program=$1 pattern=$2
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
echo "needed by $program:" $needed
if [ -z "$needed" ]; then
    echo "no NEEDED entries read: the check would prove nothing" >&2
    exit 1
fi
if printf '%s\n' "$needed" | grep -Eq "$pattern"; then
    echo "it needs a library matching $pattern" >&2
    exit 1
fi
