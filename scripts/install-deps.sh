#!/usr/bin/env bash
# Installs the Debian packages that building and testing the player need: the list below, and the
# packages named in scripts/deps/*.txt (one a line; # starts a comment) by the parts that need them.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(
  build-essential cmake ninja-build pkg-config gzip
  libcli11-dev libpng-dev zlib1g-dev libsdl2-dev console-data
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)
for list in scripts/deps/*.txt; do
  [ -e "$list" ] || continue
  while read -r p _; do
    case "$p" in ""|\#*) ;; *) packages+=("$p") ;; esac
  done <"$list"
done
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
