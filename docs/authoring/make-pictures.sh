#!/usr/bin/env bash
# Makes the pictures of docs/authoring.md from the example shows beside this script, with
# `intro render`: run it from the source folder after a change that moves what they show.
#   bash docs/authoring/make-pictures.sh [INTRO] [OUT_DIR]
# (defaults: ./build/intro and docs/authoring). tests/cli/authoring_pictures_test.sh makes them
# into a temporary folder and compares them with the committed ones.
set -eu
intro=${1:-./build/intro}
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here}
# picture, example, render options
while read -r picture example options; do
  [ -n "$picture" ] && [ "${picture:0:1}" != "#" ] || continue
  # shellcheck disable=SC2086
  "$intro" render "$here/examples/$example/show.txt" -o "$out/$picture" --no-aspect-ratio \
    --force -q $options
done <<'LIST'
patterns.png patterns --at 3
heights.png heights --at 3
masks.png masks --at 3
bounce.gif bounce --key-at 2.4
LIST
