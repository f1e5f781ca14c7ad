#!/usr/bin/env bash
# Every option the README names exists in the program's own help, so the two cannot drift apart.
set -u
help=$("$INTRO" --help; for c in render info check extract build; do "$INTRO" "$c" --help; done)
fail=0
for opt in $(grep -o -E -- '`-{1,2}[a-z][a-z-]*' "$INTRO_SOURCE_DIR/README.md" | tr -d '`' | sort -u); do
  case "$opt" in -j*|-S|-B|-G|-D*|-d) continue ;; esac  # options of other programs in the README
  if ! grep -q -E -- "(^|[ ,])$opt([ ,=]|$)" <<<"$help"; then
    echo "FAIL the README names $opt, which intro --help does not list"
    fail=1
  fi
done
[ $fail = 0 ] && echo "ok   README options"
exit $fail
