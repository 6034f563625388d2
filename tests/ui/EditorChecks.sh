# What an end-to-end run of the editor's probe must show, for the Linux and the Windows window
# alike. Sourced by the end-to-end scripts.

# The probe's rows (number, colour and name, tab-separated) name all 20 slots: no name is empty
# or still the design's "tN".
check_named_rows() {
    local count
    count=$(printf '%s\n' "$1" | awk -F'\t' '$3 != "" && $3 !~ /^t[0-9]+$/' | wc -l)
    if [ "$count" -ne 20 ]; then
        echo "expected 20 named rows, got $count" >&2
        return 1
    fi
}

# The screenshot at $1 is a PNG at least $2 x $3 pixels large.
check_png() {
    local shot=$1 width height
    if [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        echo "no PNG screenshot at $shot" >&2
        return 1
    fi
    read -r width height < <(od -An -tu1 -j16 -N8 "$shot" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4,
                     $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    if [ "$width" -lt "$2" ] || [ "$height" -lt "$3" ]; then
        echo "the screenshot is $width x $height, smaller than $2 x $3" >&2
        return 1
    fi
    echo "screenshot: $shot ($width x $height)"
}
