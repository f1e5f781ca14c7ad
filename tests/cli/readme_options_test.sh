#!/usr/bin/env bash
# The README and the program's help name the same options, both ways: every option the README
# names is one that `intro --help` or a command's --help lists, and every option those list (in
# one of its spellings, -o or --output) is in the README, so that neither can drift from the other.
set -u
readme="$INTRO_SOURCE_DIR/README.md"
# The commands, as the program's own help lists them.
commands=$("$INTRO" --help | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || { echo "FAIL intro --help lists no commands"; exit 1; }
help=$("$INTRO" --help; for c in $commands; do "$INTRO" "$c" --help; done)
fail=0

for opt in $(grep -o -E -- '`-{1,2}[a-z][a-z-]*' "$readme" | tr -d '`' | sort -u); do
  case "$opt" in -j*|-S|-B|-G|-D*|-d) continue ;; esac  # options of other programs in the README
  if ! grep -q -E -- "(^|[ ,])$opt([ ,=]|$)" <<<"$help"; then
    echo "FAIL the README names $opt, which intro --help does not list"
    fail=1
  fi
done

# An option a help lists starts its line: "  --scale N   ...", "  -o,--output OUT   ...".
listed=$(grep -o -E -- '^  -{1,2}[a-zA-Z][a-zA-Z-]*(,--[a-z][a-z-]*)?' <<<"$help" | tr -d ' ' | sort -u)
[ -n "$listed" ] || { echo "FAIL the help lists no options"; exit 1; }
for spellings in $listed; do
  found=0
  for opt in ${spellings//,/ }; do
    grep -q -E -- "(^|[^a-zA-Z0-9-])$opt([^a-zA-Z0-9-]|$)" "$readme" && found=1
  done
  if [ $found = 0 ]; then
    echo "FAIL intro --help lists $spellings, which the README does not name"
    fail=1
  fi
done
[ $fail = 0 ] && echo "ok   README options, both ways ($(wc -w <<<"$listed") listed options)"
exit $fail
