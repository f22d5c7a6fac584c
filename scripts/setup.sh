#!/usr/bin/env bash
# Installs what building Zarfex needs on Debian 12 (only the packages that are
# missing), then configures and builds into build/: everything, or only the
# targets named on the command line.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
    cmake ninja-build g++ pkg-config
    libpng-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-liberation
    libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev locales ghostscript
    qt6-base-dev xvfb xauth clang-format desktop-file-utils appstream librsvg2-bin
    libwebp-dev libtiff-dev libheif-dev imagemagick
    gimp libgimp2.0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ $# -gt 0 ]; then
    # Only the targets asked for (those this configuration has): running the
    # program needs neither the tests nor the benchmarks.
    available=$(ninja -C "$BUILD_DIR" -t targets all | cut -d: -f1)
    targets=()
    for t in "$@"; do
        grep -qx "$t" <<<"$available" && targets+=("$t")
    done
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}"
else
    cmake --build "$BUILD_DIR" -j "$(nproc)"
fi
