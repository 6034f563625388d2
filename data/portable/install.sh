#!/bin/sh
# Adds the editor of this folder to the user's desktop menu: a desktop entry that starts it from
# where the folder lies now, and its icon, below $XDG_DATA_HOME (~/.local/share). Moving the folder
# later needs another run; --remove takes both away again.
# Usage: ./install.sh --user [--remove]
set -eu

usage() {
    echo "Usage: $0 --user [--remove]"
    echo "Adds the editor of this folder to your desktop menu (below ~/.local/share);"
    echo "with --remove, takes it away again."
}

user=no
remove=no
for argument in "$@"; do
    case $argument in
        --user) user=yes ;;
        --remove) remove=yes ;;
        -h | --help) usage; exit 0 ;;
        *) echo "$0: unknown argument '$argument'" >&2; usage >&2; exit 2 ;;
    esac
done
if [ "$user" != yes ]; then
    echo "$0: only an install for this user is offered: give --user" >&2
    usage >&2
    exit 2
fi

id=net.grvx3.SoundtrackEditor
here=$(cd "$(dirname "$0")" && pwd -P)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/$id.desktop
sizes="32 48 256"

if [ "$remove" = yes ]; then
    rm -f "$entry"
    for size in $sizes; do
        rm -f "$data/icons/hicolor/${size}x$size/apps/$id.png"
    done
    echo "removed $entry and its icons"
    exit 0
fi

case $here in
    *"
"*)
        echo "$0: the folder's path holds a line break, which a desktop entry cannot name" >&2
        exit 1
        ;;
esac
# The program's path as one quoted argument of the Exec key: within the quotes a backslash,
# double quote, backquote or dollar sign is escaped with a backslash, every backslash of that is
# doubled again as the key's string value needs, and a percent sign is written twice.
program=$(printf '%s\n' "$here/grvx3-soundtrack-editor" |
    sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')

mkdir -p "$data/applications"
for size in $sizes; do
    mkdir -p "$data/icons/hicolor/${size}x$size/apps"
    cp "$here/share/icons/hicolor/${size}x$size/apps/$id.png" \
        "$data/icons/hicolor/${size}x$size/apps/$id.png"
done
# The shipped entry, started from this folder.
sed -e "s|^Exec=.*|Exec=\"$(printf '%s' "$program" | sed 's/[|&\\]/\\&/g')\"|" \
    "$here/share/applications/$id.desktop" >"$entry.new"
mv "$entry.new" "$entry"
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data/applications" 2>/dev/null || true
fi
echo "installed $entry, which starts $here/grvx3-soundtrack-editor"
