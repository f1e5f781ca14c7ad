#!/usr/bin/env bash
# Installs the Debian packages the player needs, as the lists of scripts/deps/ name them (one a
# line, # begins a comment; `PACKAGE unless-command CMD` asks for PACKAGE only where no CMD is
# found):
#   install-deps.sh          building the player and playing a show (scripts/deps/build/*.txt)
#   install-deps.sh --test   that and every test stage's tools too (scripts/deps/test/*.txt)
# It asks for root's rights through sudo only when a package is missing and it does not run as
# root; without sudo it names the missing packages and the command to run as root, and exits 2.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/install-deps.sh [--test]"
lists=(scripts/deps/build/*.txt)
case "${1:-}" in
  "") ;;
  --test) lists+=(scripts/deps/test/*.txt) ;;
  -h | --help) echo "$usage"; exit 0 ;;
  *) echo "install-deps.sh: unknown option '$1'; $usage" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "install-deps.sh: one option at most; $usage" >&2; exit 2; }

packages=()
for list in "${lists[@]}"; do
  [ -e "$list" ] || continue
  while read -r line; do
    read -r p condition command _ <<<"${line%%#*}"
    [ -n "${p:-}" ] || continue
    if [ "${condition:-}" = unless-command ]; then
      command -v "$command" >/dev/null && continue
    elif [ -n "${condition:-}" ]; then
      echo "install-deps.sh: $list: cannot read '$p $condition'" >&2
      exit 2
    fi
    packages+=("$p")
  done <"$list"
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The same package in two lists is asked for once.
mapfile -t missing < <(printf '%s\n' ${missing[@]+"${missing[@]}"} | awk 'NF && !seen[$0]++')
[ ${#missing[@]} -gt 0 ] || exit 0

SUDO=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: missing Debian packages: ${missing[*]}" >&2
    echo "install-deps.sh: there is no sudo here; run this as root, then this script again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 2
  fi
  SUDO=(sudo)
fi
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
