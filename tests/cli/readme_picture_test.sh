#!/usr/bin/env bash
# The README's picture of the built-in show is what this build renders, so it never goes stale.
# When a change to the player moves what that refresh shows on purpose, make the picture anew with
# the command printed below and commit it.
set -u
picture=docs/builtin-show.png
args=(render --at 8 -q)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$INTRO" "${args[@]}" -o "$tmp/now.png" || { echo "FAIL intro ${args[*]} failed"; exit 1; }
# Compare the pixels (the PNG encoder may change its bytes); without ffmpeg, the files.
if command -v ffmpeg >/dev/null; then
  pixels() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 -; }
  same() { cmp -s <(pixels "$INTRO_SOURCE_DIR/$picture") <(pixels "$tmp/now.png"); }
else
  same() { cmp -s "$INTRO_SOURCE_DIR/$picture" "$tmp/now.png"; }
fi
if ! same; then
  echo "FAIL $picture is not what this build renders; if the change is meant, run from the" \
       "source folder: ./build/intro ${args[*]} --force -o $picture"
  exit 1
fi
echo "ok   $picture"
