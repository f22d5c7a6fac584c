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
mkdir -p "$work/bmp" "$work/tga" "$work/pcx" "$work/png" "$work/jpg" "$work/dib" "$work/load_file" \
    "$work/webp" "$work/tiff" "$work/heif"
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
# The corpus has no WebP, TIFF or HEIF files: ImageMagick writes small ones
# in the variants the readers must know (lossy, lossless, alpha; 8 and 16
# bits, grey, palette, compressions; HEVC and AV1).
im=$(command -v /usr/bin/convert || true)
if [ -n "$im" ]; then
    pngs="$corpus/pngsuite/tests/pngsuite/primary"
    for name in basn2c08 basn6a08 basn0g16 basn3p08 basn4a16; do
        src="$pngs/$name.png"
        [ -f "$src" ] || continue
        "$im" "$src" -quality 60 "$work/webp/$name.webp"
        "$im" "$src" -define webp:lossless=true "$work/webp/$name-lossless.webp"
        "$im" "$src" -compress lzw "$work/tiff/$name-lzw.tif"
        "$im" "$src" -compress zip -depth 16 "$work/tiff/$name-zip16.tif"
        "$im" "$src" -compress none -type Palette "$work/tiff/$name-palette.tif"
        "$im" "$src" -compress jpeg "$work/tiff/$name-jpeg.tif"
        "$im" "$src" -define tiff:tile-geometry=16x16 "$work/tiff/$name-tiled.tif"
        "$im" "$src" -quality 50 "$work/heif/$name.heic"
        "$im" "$src" -quality 50 "$work/heif/$name.avif"
    done
fi
# The whole-file target takes the type from the first byte (value mod 8:
# 0 PCX, 1 TGA, 2 BMP, 3 JPG, 4 PNG, 5 WebP, 6 TIFF, 7 HEIF).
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
prefix 5 webp
prefix 6 tiff
prefix 7 heif
echo "seeds in $work: $(find "$work" -type f | wc -l) files"
