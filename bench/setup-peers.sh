#!/bin/sh
# Installs the programs bench/compare-peers.sh measures Zarfex against:
# Debian's ImageMagick 6 and G'MIC. The README's set-up does not need them.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends imagemagick gmic
