#!/usr/bin/env bash
# Writes a Windows icon file that holds the given PNG pictures as they are, one image per picture:
# Windows reads PNG images inside an icon. Arguments: the icon file to write, then the pictures.
#
# The file is a 6-byte header (0, type 1 for an icon, the number of images), then one 16-byte entry per
# image (width and height, 0 standing for 256; no palette; one plane of 32 bits per pixel; the image's
# length and where it starts in the file), then the images. Every number is little-endian.
set -euo pipefail
output=$1
shift

bytes() {
    local value
    for value; do
        printf "\\$(printf %03o "$value")"
    done
}
word() { bytes $(($1 & 255)) $(($1 >> 8 & 255)); }
doubleWord() { word $(($1 & 65535)) && word $(($1 >> 16)); }

{
    word 0 && word 1 && word $#
    offset=$((6 + 16 * $#))
    for picture; do
        # A PNG's width and height are the big-endian words at bytes 16 and 20 of its header.
        read -r width height < <(od -An -v -t u1 -j 16 -N 8 "$picture" |
            awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
        if [ "$width" -gt 256 ] || [ "$height" -gt 256 ]; then
            echo "$picture: an icon's image is at most 256 pixels wide and high" >&2
            exit 1
        fi
        length=$(stat -c %s "$picture")
        bytes $((width & 255)) $((height & 255)) 0 0 && word 1 && word 32 && doubleWord "$length" && doubleWord "$offset"
        offset=$((offset + length))
    done
    cat "$@"
} >"$output.new"
mv "$output.new" "$output"
