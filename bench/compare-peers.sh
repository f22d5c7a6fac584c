#!/bin/bash
# Zarfex beside ImageMagick and G'MIC on the same photo, in one run.
#
#   bench/compare-peers.sh [--build DIR] [--photo FILE] [--threads N] [--repeat R]
#                          [--aa L] [--kinds k1,k2,...]
#
# For each kind of work it prints milliseconds per megapixel net of each tool's
# own load and save (the best of R runs of the operation less the best of R runs
# of a plain load and save of the same files), and Zarfex's time over the best
# peer's. Peers that are not installed show "-"; bench/setup-peers.sh installs
# them (Debian's imagemagick and gmic). The photo defaults to a 4-megapixel copy
# of the bench photo (bench/make-photo.sh makes it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
photo=""
threads=2
repeat=3
aa=1
kinds=""
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --photo) photo=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --aa) aa=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "compare-peers: unknown option $1" >&2; exit 2 ;;
    esac
done

cli="$build/zarfex-cli"
[ -x "$cli" ] || { echo "compare-peers: no $cli (build zarfex-cli first)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zarfex-peers.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZARFEX_HOME="$work/home"

if [ -z "$photo" ]; then
    big="$here/data/photo-12mp.bmp"
    [ -f "$big" ] || "$here/make-photo.sh" "$build" >/dev/null
    # 2304 x 1728: four megapixels, the size the peers were first compared at.
    if command -v /usr/bin/convert >/dev/null; then
        /usr/bin/convert "$big" -resize 2304x1728! "$work/in.bmp"
    else
        cp "$big" "$work/in.bmp"
    fi
else
    # Everyone reads the same BMP, the cheapest format all three load.
    if [[ "$photo" == *.bmp || "$photo" == *.BMP ]]; then cp "$photo" "$work/in.bmp"; else
        "$cli" convert "$photo" "$work/in.bmp" >/dev/null
    fi
fi
in="$work/in.bmp"
read -r w h < <("$cli" info "$in" | sed -n 's/.* \([0-9][0-9]*\) *x *\([0-9][0-9]*\).*/\1 \2/p' | head -1)
mp=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.4f", w * h / 1e6 }')

thr_opt=()
if "$cli" render --help 2>&1 | grep -q -- '--threads'; then thr_opt=(--threads "$threads"); fi
export OMP_NUM_THREADS=$threads MAGICK_THREAD_LIMIT=$threads

im=""
[ -x /usr/bin/convert ] && /usr/bin/convert -version 2>/dev/null | grep -q ImageMagick && im=/usr/bin/convert
gm=""
command -v gmic >/dev/null && gm=$(command -v gmic)

# best_ms CMD...: the fastest of $repeat runs, in milliseconds.
best_ms() {
    local best="" t0 t1 ms
    for _ in $(seq "$repeat"); do
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1 || { echo "fail"; return; }
        t1=$(date +%s%N)
        ms=$(((t1 - t0) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

out="$work/out.bmp"
zx_null=$(best_ms "$cli" convert "$in" "$out" --force)
im_null=""; [ -n "$im" ] && im_null=$(best_ms "$im" "$in" "$out")
gm_null=""; [ -n "$gm" ] && gm_null=$(best_ms "$gm" -v -1 "$in" output "$out")

# per_mp TOTAL NULL: net milliseconds per megapixel, or "-".
per_mp() {
    if [ -z "$1" ] || [ "$1" = fail ] || [ -z "$2" ] || [ "$2" = fail ]; then echo "-"; return; fi
    awk -v t="$1" -v n="$2" -v mp="$mp" 'BEGIN { d = t - n; if (d < 0) d = 0; printf "%.1f", d / mp }'
}

# kind | Zarfex effect | ImageMagick operators | G'MIC commands ("" = no peer)
table=(
    "sepia|Sepia|-sepia-tone 80%|sepia"
    "pixelate|Pixelize|-sample 10% -sample 1000%|pixelize 10"
    "emboss|Emboss|-emboss 1|(-1,-1,0;-1,0,1;0,1,1) convolve[0] [1] rm[1] add 128 cut 0,255"
    "halftone|Newsprint|-ordered-dither h6x6a|halftone 8"
    "motion blur|Motion Blur|-motion-blur 0x12+45|blur_linear 12,0,45"
    "mosaic|Mosaic||mosaic 1"
    "colour reduction|Color Reduction|-colors 16|colormap 16"
    "noise|Noise|+noise Gaussian|noise 10"
    "pencil sketch|Pencil Sketch|-charcoal 2|fx_pencilbw 0.3,60,0,0"
    "oil paint|Pointilism|-paint 4|fx_painting 10,1.5,1,0,0"
    "oil paint|Stubble Brush|-paint 4|fx_painting 10,1.5,1,0,0"
    "oil paint|Fauves|-paint 4|fx_painting 10,1.5,1,0,0"
)

printf "Photo %dx%d (%s MP), %s thread(s), best of %s, AA %s, ms per megapixel net of load and save\n" \
    "$w" "$h" "$mp" "$threads" "$repeat" "$aa"
printf "%-17s %-16s %12s %8s %8s %14s\n" kind effect ImageMagick "G'MIC" Zarfex "Zarfex/best"
for row in "${table[@]}"; do
    IFS='|' read -r kind effect imop gmop <<<"$row"
    if [ -n "$kinds" ] && [[ ",$kinds," != *",$kind,"* ]]; then continue; fi
    # The effect alone: the original is not mixed back in.
    zx=$(best_ms "$cli" render "$in" "$out" --effect "$effect" --aa "$aa" --mix 0,0,0 --force \
        "${thr_opt[@]}")
    zx=$(per_mp "$zx" "$zx_null")
    imv="-"; gmv="-"
    if [ -n "$im" ] && [ -n "$imop" ]; then
        # shellcheck disable=SC2086 # the operators are words
        imv=$(per_mp "$(best_ms "$im" "$in" $imop "$out")" "$im_null")
    fi
    if [ -n "$gm" ] && [ -n "$gmop" ]; then
        # shellcheck disable=SC2086
        gmv=$(per_mp "$(best_ms "$gm" -v -1 "$in" $gmop output "$out")" "$gm_null")
    fi
    ratio=$(awk -v z="$zx" -v a="$imv" -v b="$gmv" 'BEGIN {
        best = -1
        if (a != "-") best = a + 0
        if (b != "-" && (best < 0 || b + 0 < best)) best = b + 0
        if (z == "-" || best < 0) { print "-"; exit }
        if (best < 0.05) best = 0.05
        printf "%.2f", z / best }')
    printf "%-17s %-16s %12s %8s %8s %14s\n" "$kind" "$effect" "$imv" "$gmv" "$zx" "$ratio"
done
