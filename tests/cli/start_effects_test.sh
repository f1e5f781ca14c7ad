#!/usr/bin/env bash
# The start effects in the headless trace: the text screen's refreshes before the mode switch.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

# A show with the given start effect: an all-zero payload with its startEffect byte (data offset
# 0x61A2, image byte 24,984) set.
show_with_start_effect() {
  head -c 128464 /dev/zero >"$tmp/show$1.bin"
  printf "\\x0$1" | dd of="$tmp/show$1.bin" bs=1 seek=24984 conv=notrunc status=none
}

# The refresh records in text mode before the first graphics one, as "frame_crc dac_crc" lines.
text_refreshes() {
  awk '/"type":"refresh"/ { if ($0 ~ /"mode":"graphics"/) exit; print }' "$1" |
    sed -E 's/.*"frame_crc32":"([0-9a-f]+)","dac_crc32":"([0-9a-f]+)".*/\1 \2/'
}

for effect in 0 1 2 3; do
  show_with_start_effect $effect
  "$INTRO" --headless "$tmp/show$effect.bin" --key-at 2 --trace "$tmp/t$effect.jsonl" >/dev/null ||
    fail "effect $effect: the run failed"
  text_refreshes "$tmp/t$effect.jsonl" >"$tmp/r$effect"
done

# 0: straight to the graphics mode.
[ ! -s "$tmp/r0" ] || fail "effect 0 showed text refreshes"
# 1: 64 refreshes, one fade step each, every one darker than the one before; the screen stays.
[ "$(wc -l <"$tmp/r1")" = 64 ] || fail "effect 1: $(wc -l <"$tmp/r1") text refreshes, not 64"
[ "$(cut -d' ' -f2 "$tmp/r1" | sort -u | wc -l)" = 64 ] || fail "effect 1: the colours do not change every refresh"
[ "$(cut -d' ' -f1 "$tmp/r1" | sort -u | wc -l)" = 1 ] || fail "effect 1 changed the characters"
# 2 and 3: the patterns moved 0 to 7 pixels over eight pauses of two tick changes; the eighth,
# blank step is written at tick 16 (878.9 ms) plus one plane copy, so 61 refreshes end before the
# mode switch. The patterns are written back glyph by glyph, and the refreshes that begin during
# the writes of steps 4 and 7 show them part done: ten screens in turn. The colours stay.
for effect in 2 3; do
  n=$(wc -l <"$tmp/r$effect")
  [ "$n" = 61 ] || fail "effect $effect: $n text refreshes, not 61"
  [ "$(cut -d' ' -f1 "$tmp/r$effect" | uniq | wc -l)" = 10 ] || fail "effect $effect: not ten screens in turn"
  [ "$(cut -d' ' -f2 "$tmp/r$effect" | sort -u | wc -l)" = 1 ] || fail "effect $effect changed the colours"
done
cmp -s "$tmp/r2" "$tmp/r3" && fail "effects 2 and 3 show the same screens"
echo "ok   start effects"
