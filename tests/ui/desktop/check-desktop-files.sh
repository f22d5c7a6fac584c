#!/usr/bin/env bash
# Installs the desktop files into a scratch prefix and checks what a desktop
# reads from them: the entry and the software-centre page validate, the entry
# starts zarfex with the chosen files and names every image type we read, and
# its icon is there in each size it claims.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --component desktop --prefix "$prefix" >/dev/null
share=$prefix/share
entry=$share/applications/org.zarfex.Zarfex.desktop
[ -f "$entry" ] || fail "no desktop entry installed"
[ -f "$share/metainfo/org.zarfex.Zarfex.metainfo.xml" ] || fail "no metainfo installed"

desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/org.zarfex.Zarfex.metainfo.xml" \
    || fail "appstreamcli validate"

grep -qx 'Exec=zarfex %F' "$entry" || fail "Exec does not hand zarfex the chosen files"
mime=$(sed -n 's/^MimeType=//p' "$entry")
for type in image/bmp image/x-tga image/jpeg image/x-pcx image/png; do
    [[ ";$mime" == *";$type;"* ]] || fail "MimeType lacks $type"
done

icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "no $size px icon"
    # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$size px icon is ${w}x$h"
done
echo "desktop files: all checks passed"
