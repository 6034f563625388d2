#!/usr/bin/env bash
# Prints the Debian package that holds each FILE, one a line in the order given, asking dpkg once
# for all of them. A file reached through the merged /usr (/usr/lib/...) that dpkg knows under
# /lib is found there. Fails, naming the files, when no package holds one.
# Usage: scripts/packages-of.sh FILE...
set -euo pipefail
declare -A owner=()
candidates=()
for file in "$@"; do
    candidates+=("$file")
    case $file in /usr/lib/*) candidates+=("/lib/${file#/usr/lib/}") ;; esac
done
# Each line is "package[:arch][, package...]: path"; a diverted file's "diversion by" lines are
# no answer.
while IFS= read -r line; do
    path=${line#*: }
    package=${line%%: *}
    package=${package%%,*}
    owner[$path]=${package%%:*}
done < <(dpkg -S "${candidates[@]}" 2>/dev/null | grep -v '^diversion by ' || true)
missing=()
for file in "$@"; do
    package=${owner[$file]:-}
    case $file in /usr/lib/*) [ -n "$package" ] || package=${owner[/lib/${file#/usr/lib/}]:-} ;; esac
    if [ -n "$package" ]; then
        printf '%s\n' "$package"
    else
        missing+=("$file")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "scripts/packages-of.sh: no Debian package holds ${missing[*]}" >&2
    exit 1
fi
