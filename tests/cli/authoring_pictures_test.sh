#!/usr/bin/env bash
# The pictures of docs/authoring.md are what this build renders from the example shows kept beside
# them, so they never go stale. When a change moves what they show on purpose, run
# `bash docs/authoring/make-pictures.sh` from the source folder and commit the pictures.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
docs=$INTRO_SOURCE_DIR/docs/authoring
bash "$docs/make-pictures.sh" "$INTRO" "$tmp" || { echo "FAIL make-pictures.sh"; exit 1; }
# Compare the pixels (the encoders may change their bytes); without ffmpeg, the files.
if command -v ffmpeg >/dev/null; then
  pixels() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 -; }
  same() { cmp -s <(pixels "$1") <(pixels "$2"); }
else
  same() { cmp -s "$1" "$2"; }
fi
fail=0
for made in "$tmp"/*; do
  name=$(basename "$made")
  if [ ! -f "$docs/$name" ] || ! same "$docs/$name" "$made"; then
    echo "FAIL docs/authoring/$name is not what this build renders; if the change is meant, run" \
         "bash docs/authoring/make-pictures.sh and commit the pictures"
    fail=1
  else
    echo "ok   docs/authoring/$name"
  fi
done
# Every example show checks clean, as the guide says.
for show in "$docs"/examples/*/show.txt; do
  "$INTRO" check --strict "$show" >/dev/null || { echo "FAIL $show: $("$INTRO" check "$show")"; fail=1; }
done
exit $fail
