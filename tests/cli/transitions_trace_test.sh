#!/usr/bin/env bash
# The picture transitions in the headless trace: a wipe's refreshes with and without a rotating
# slot, and the 64 fade steps and 63 frames of exit transition 10.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

poke() {  # FILE IMAGE-BYTE VALUE...
  local file=$1 at=$2
  shift 2
  for v in "$@"; do
    printf "\\x$(printf %02x "$v")" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
    at=$((at + 1))
  done
}

# A show whose picture is all colour 1 on a black palette with colour 1 white: the data block and
# font bank all zero, no start effect, entrance 2 (top down), exit 10, every slot off (cycleMode
# at image byte 25,036).
make_show() {
  { head -c 63696 /dev/zero; printf '\0\0\0\x3f\x3f\x3f'; head -c 762 /dev/zero
    head -c 64000 /dev/zero | tr '\0' '\1'; } >"$1"
  poke "$1" 24984 0 2 10
  poke "$1" 25036 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2
}

# Graphics refreshes from the first one after the mode set (whose refreshes are blank) on, as
# lines of "frame_crc dac_crc".
graphics_refreshes() {
  grep '"mode":"graphics","blank":false' "$1" |
    sed -E 's/.*"frame_crc32":"([0-9a-f]+)","dac_crc32":"([0-9a-f]+)".*/\1 \2/'
}

make_show "$tmp/off.bin"
cp "$tmp/off.bin" "$tmp/on.bin"
# Slot 0 on: colours 2 to 40 rotate up on every call (first, last, delay, mode). A rotation of
# that size outlasts the retrace pulse; one of a few colours would not.
poke "$tmp/on.bin" 24988 2; poke "$tmp/on.bin" 25004 40; poke "$tmp/on.bin" 25020 0
poke "$tmp/on.bin" 25036 0

for show in off on; do
  "$INTRO" --headless "$tmp/$show.bin" --key-at 10 --trace "$tmp/$show.jsonl" >/dev/null ||
    fail "$show: the run failed"
done

# Top-down wipe: the first graphics refresh shows row 0, and each step's frame stands for one
# refresh while every slot is off, for two while a slot rotates; the last step's frame is the
# whole picture, which stays.
for show in off on; do
  graphics_refreshes "$tmp/$show.jsonl" | cut -d' ' -f1 | uniq -c | awk '{ print $1 }' >"$tmp/$show.runs"
done
want=1
for show in off on; do
  [ "$(head -n 199 "$tmp/$show.runs" | grep -cx "$want")" = 199 ] ||
    fail "slots $show: the wipe's first 199 steps do not take $want refresh(es) each"
  [ "$(sed -n 200p "$tmp/$show.runs")" -gt 100 ] || fail "slots $show: the picture does not stay after 200 steps"
  want=2
done

# Exit 10: from the key's read to the set back to text mode, 64 fade steps and 63 frames, three
# refreshes a step; then one blank refresh in text mode while the mode is being set.
exit_refreshes() {
  awk -v mode="$1" '/"event":"read"/ { on = 1; next } on && /"type":"refresh"/ && $0 ~ mode' "$tmp/off.jsonl"
}
after_read=$(exit_refreshes '"mode":"graphics"' | wc -l)
[ "$after_read" = 190 ] || fail "exit 10 took $after_read refreshes, not 190"
[ "$(exit_refreshes '"mode":"text","blank":true' | wc -l)" = 1 ] ||
  fail "not one blank refresh while text mode is set"
# White fades one unit a step: 63 steps to black, the dac changing every third refresh.
exit_refreshes '"mode":"graphics"' |
  sed -E 's/.*"dac_crc32":"([0-9a-f]+)".*/\1/' | uniq -c | awk '{ print $1 }' | tr '\n' ' ' >"$tmp/fade"
[ "$(cat "$tmp/fade")" = "1 $(printf '3 %.0s' $(seq 63))" ] || fail "exit 10 fade runs: $(cat "$tmp/fade")"
echo "ok   transitions trace"
