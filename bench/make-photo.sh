#!/bin/sh
# Writes bench/data/photo-12mp.{png,jpg,bmp,tga,pcx,webp,lossless.webp,tif,heic,avif}
# once, from the bundled
# sample, with the project's own resize. bench/data is not committed.
#   bench/make-photo.sh <build folder>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: make-photo.sh <build folder>}
mkdir -p "$here/data"
if [ -f "$here/data/photo-12mp.avif" ]; then echo "bench/data already made"; exit 0; fi
ninja -C "$build" make_photo
"$build/bench/make_photo" "$here/../samples/astronaut.png" "$here/data"
