#!/bin/bash
# Zarfex beside ImageMagick and G'MIC on the same photo, in one run.
#
#   bench/compare-peers.sh [--build DIR] [--photo FILE] [--threads N] [--repeat R]
#                          [--aa L] [--kinds k1,k2,...] [--paired]
#
# For each kind of work it prints milliseconds per megapixel net of each tool's
# own load and save (the best of R runs of the operation less the best of R runs
# of a plain load and save of the same files), and Zarfex's time over the best
# peer's. With --paired each of the R runs of an operation follows a run of
# the plain load and save, and the net time is the median of the R differences:
# steadier on a machine whose speed drifts from one minute to the next. Peers
# that are not installed show "-"; bench/setup-peers.sh installs them (Debian's
# imagemagick and gmic). The photo defaults to a 4-megapixel copy of the bench
# photo (bench/make-photo.sh makes it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
photo=""
threads=2
repeat=3
aa=1
kinds=""
paired=0
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --photo) photo=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --aa) aa=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --paired) paired=1; shift ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

# run_ms CMD...: one run, in microseconds, or "fail".
run_ms() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "fail"; return; }
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}

out="$work/out.bmp"
zx_null_cmd=("$cli" convert "$in" "$out" --force)
im_null_cmd=("$im" "$in" "$out")
gm_null_cmd=("$gm" -v -1 "$in" output "$out")

# net_ms TOOL CMD...: the operation's milliseconds net of the tool's plain load
# and save (zx, im or gm): the median of paired differences with --paired,
# else the best run less the tool's best plain run.
net_ms() {
    local tool=$1 null
    shift
    if [ "$paired" = 0 ]; then
        local best
        best=$(best_ms "$@")
        null="${tool}_null"
        if [ "$best" = fail ] || [ "${!null}" = fail ]; then echo "fail"; return; fi
        echo $((best - ${!null}))
        return
    fi
    local -n null_cmd="${tool}_null_cmd"
    local a b diffs=()
    for _ in $(seq "$repeat"); do
        a=$(run_ms "${null_cmd[@]}")
        b=$(run_ms "$@")
        if [ "$a" = fail ] || [ "$b" = fail ]; then echo "fail"; return; fi
        diffs+=($((b - a)))
    done
    printf '%s\n' "${diffs[@]}" | sort -n |
        awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                  printf "%.3f\n", m / 1000 }'
}

# The plain runs' bests, which net_ms reads by name.
# shellcheck disable=SC2034
zx_null=""; im_null=""; gm_null=""
# shellcheck disable=SC2034
if [ "$paired" = 0 ]; then
    zx_null=$(best_ms "${zx_null_cmd[@]}")
    [ -n "$im" ] && im_null=$(best_ms "${im_null_cmd[@]}")
    [ -n "$gm" ] && gm_null=$(best_ms "${gm_null_cmd[@]}")
fi

# per_mp NET: net milliseconds per megapixel, or "-".
per_mp() {
    if [ -z "$1" ] || [ "$1" = fail ]; then echo "-"; return; fi
    awk -v d="$1" -v mp="$mp" 'BEGIN { if (d < 0) d = 0; printf "%.1f", d / mp }'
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
    "infra-red|Infra-Red||"
    "tinted negative|Tinted Negative||"
    "noise|Noise|+noise Gaussian|noise 10"
    "pencil sketch|Pencil Sketch|-charcoal 2|fx_pencilbw 0.3,60,0,0"
    "oil paint|Pointilism|-paint 4|fx_painting 10,1.5,1,0,0"
    "oil paint|Stubble Brush|-paint 4|fx_painting 10,1.5,1,0,0"
    "oil paint|Fauves|-paint 4|fx_painting 10,1.5,1,0,0"
)

how="best of $repeat"
[ "$paired" = 1 ] && how="median of $repeat paired runs"
printf "Photo %dx%d (%s MP), %s thread(s), %s, AA %s, ms per megapixel net of load and save\n" \
    "$w" "$h" "$mp" "$threads" "$how" "$aa"
printf "%-17s %-16s %12s %8s %8s %14s\n" kind effect ImageMagick "G'MIC" Zarfex "Zarfex/best"
for row in "${table[@]}"; do
    IFS='|' read -r kind effect imop gmop <<<"$row"
    if [ -n "$kinds" ] && [[ ",$kinds," != *",$kind,"* ]]; then continue; fi
    # The effect alone: the original is not mixed back in.
    zx=$(per_mp "$(net_ms zx "$cli" render "$in" "$out" --effect "$effect" --aa "$aa" \
        --mix 0,0,0 --force "${thr_opt[@]}")")
    imv="-"; gmv="-"
    if [ -n "$im" ] && [ -n "$imop" ]; then
        # shellcheck disable=SC2086 # the operators are words
        imv=$(per_mp "$(net_ms im "$im" "$in" $imop "$out")")
    fi
    if [ -n "$gm" ] && [ -n "$gmop" ]; then
        # shellcheck disable=SC2086
        gmv=$(per_mp "$(net_ms gm "$gm" -v -1 "$in" $gmop output "$out")")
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
