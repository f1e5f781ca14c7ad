#!/usr/bin/env bash
# The browser test runs on Debian 12's own Node (18; 18.13.0 is the first bookworm shipped): every
# package frontends/web/test/package-lock.json locks must admit it in its engines.node. The checker itself is
# tried on a table of ranges first, so a check that admits everything cannot pass unseen.
set -u
check=$INTRO_SOURCE_DIR/frontends/web/test/check_engines.py
node=18.13.0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
# admits 18.13.0 (yes/no), then the range
while read -r expected range; do
  printf '{"packages":{"":{},"node_modules/p":{"version":"1.0.0","engines":{"node":"%s"}}}}' \
    "$range" >"$tmp/lock.json"
  if python3 "$check" "$tmp/lock.json" "$node" >/dev/null 2>&1; then got=yes; else got=no; fi
  [ "$got" = "$expected" ] || { echo "FAIL engines.node '$range' admits $node: $got, expected $expected"; fail=1; }
done <<'TABLE'
yes >=18
no  >=20
yes >= 18.0.0
no  >18
yes ^18.13.0
no  ^18.19.0
yes ~18.13
yes 18.x
no  16.x
yes *
yes >=14 <17 || >=18
no  >=14 <17 || >=20
yes 14 - 18
no  <18.13.0
yes <=18.13.0
no  not a range
TABLE
python3 "$check" "$INTRO_SOURCE_DIR/frontends/web/test/package-lock.json" "$node" || fail=1
exit $fail
