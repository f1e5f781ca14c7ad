#!/usr/bin/env bash
# The man page and the shell completions are written from the command line's definitions: every
# option of every command's --help is in each of them, and every command too.
set -u
fail=0
man=$("$INTRO" --generate man | sed 's/\\-/-/g')
bash_completion=$("$INTRO" --generate bash)
zsh_completion=$("$INTRO" --generate zsh)
fish_completion=$("$INTRO" --generate fish)
commands=$("$INTRO" --help | sed -n '/^Commands:/,/^$/p' | awk '/^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "FAIL intro --help lists no commands"; exit 1; }
for c in "" $commands; do
  # shellcheck disable=SC2086
  for opt in $("$INTRO" $c --help | grep -o -E '^  (-[a-z],)?--[a-z][a-z-]*' | sed 's/.*,//; s/^ *//'); do
    name=${opt#--}
    grep -q -- "$opt" <<<"$man" || { echo "FAIL the man page lacks intro $c $opt"; fail=1; }
    grep -q -- "$opt" <<<"$bash_completion" || { echo "FAIL bash completion lacks intro $c $opt"; fail=1; }
    grep -q -- "'\*$opt\[" <<<"$zsh_completion" || { echo "FAIL zsh completion lacks intro $c $opt"; fail=1; }
    grep -q -- "-l $name " <<<"$fish_completion" || { echo "FAIL fish completion lacks intro $c $opt"; fail=1; }
  done
  if [ -n "$c" ]; then
    grep -q "^\.SS intro $c" <<<"$man" || { echo "FAIL the man page has no section for intro $c"; fail=1; }
    grep -q -- "-a $c " <<<"$fish_completion" || { echo "FAIL fish completion lacks the command $c"; fail=1; }
  fi
done
for zsh_or_fish in zsh fish; do
  if command -v $zsh_or_fish >/dev/null; then
    "$INTRO" --generate $zsh_or_fish | $zsh_or_fish -n || { echo "FAIL the $zsh_or_fish completion does not parse"; fail=1; }
  fi
done
bash -n <<<"$bash_completion" || { echo "FAIL the bash completion does not parse"; fail=1; }
# The exit codes: the same in --help, the man page and the README.
codes() { sort -n | tr '\n' ' '; }
help_codes=$("$INTRO" --help | sed -n '/^Exit codes:/,/^$/p' | awk '/^  [0-9]/ { print $1 }' | codes)
man_codes=$(grep -A1 '^\.TP' <<<"$man" | sed -n 's/^\.B \([0-9][0-9]*\)$/\1/p' | codes)
readme_codes=$(sed -n 's/^| \([0-9][0-9]*\) | .*/\1/p' "$INTRO_SOURCE_DIR/README.md" | codes)
[ -n "$help_codes" ] && [ "$help_codes" = "$man_codes" ] && [ "$help_codes" = "$readme_codes" ] ||
  { echo "FAIL exit codes: --help [$help_codes], man page [$man_codes], README [$readme_codes]"; fail=1; }
[ $fail = 0 ] && echo "ok   man page and completions"
exit $fail
