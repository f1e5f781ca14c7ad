#!/usr/bin/env bash
# Installs the Debian packages that building and testing the player need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libcli11-dev libpng-dev zlib1g-dev libsdl2-dev console-data
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
