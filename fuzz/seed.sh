#!/bin/sh
# Copies the shared test corpus into seed folders, one per fuzz target:
#   fuzz/seed.sh [work folder]   (default: ./fuzz-work)
# Then, for example:
#   build/fuzz/fuzz_bmp -max_total_time=240 -rss_limit_mb=2048 -timeout=5 fuzz-work/bmp
set -eu
here=$(cd "$(dirname "$0")" && pwd)
corpus=${ZARFEX_CORPUS:-$here/../../shared/corpus}
work=${1:-fuzz-work}
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 1; }
mkdir -p "$work/bmp" "$work/tga" "$work/pcx" "$work/png" "$work/jpg" "$work/dib" "$work/load_file"
copy() { # extension pattern, folder
    find "$corpus" -type f -iname "$1" -exec cp -f {} "$work/$2/" \;
}
copy '*.bmp' bmp
copy '*.dib' dib
copy '*.tga' tga
copy '*.pcx' pcx
copy '*.bin' pcx
copy '*.png' png
copy '*.jpg' jpg
copy '*.jpeg' jpg
# A packed DIB is a BMP without its 14-byte file header.
for f in "$work"/bmp/*.bmp; do
    tail -c +15 "$f" > "$work/dib/$(basename "$f" .bmp).dib"
done
# The whole-file target takes the type from the first byte (value mod 5:
# 0 PCX, 1 TGA, 2 BMP, 3 JPG, 4 PNG).
prefix() { # byte, folder
    for f in "$work/$2"/*; do
        { printf "\\$(printf %o "$1")"; cat "$f"; } > "$work/load_file/$2-$(basename "$f")"
    done
}
prefix 0 pcx
prefix 1 tga
prefix 2 bmp
prefix 3 jpg
prefix 4 png
echo "seeds in $work: $(find "$work" -type f | wc -l) files"
