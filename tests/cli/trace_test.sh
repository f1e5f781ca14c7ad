#!/usr/bin/env bash
# The headless trace: its records, its timing and that the same run gives the same trace.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

"$INTRO" --headless --key-at 5 --key-at 5.5 --trace "$tmp/a.jsonl" >"$tmp/out" || fail "run a"
"$INTRO" --headless --key-at 5 --key-at 5.5 --trace "$tmp/b.jsonl" >/dev/null || fail "run b"
cmp -s "$tmp/a.jsonl" "$tmp/b.jsonl" || fail "two runs of the same show and keys differ"
[ "$(od -An -tx1 "$tmp/out" | tr -d ' \n')" = 0d ] || fail "standard output is not one carriage return"

tail -n 1 "$tmp/a.jsonl" | grep -q '^{"type":"exit","t_us":[0-9]*,"code":0}$' || fail "last record is not the exit"
grep -q '^{"type":"key","t_us":5000000,"event":"arrived"}$' "$tmp/a.jsonl" || fail "key arrival at 5 s"
[ "$(grep -c '"event":"read"' "$tmp/a.jsonl")" = 1 ] || fail "exactly one key is read"
grep -q '"mode":"text"' "$tmp/a.jsonl" || fail "no text-mode refresh"
grep -q '"mode":"graphics"' "$tmp/a.jsonl" || fail "no graphics refresh"
bad=$(grep '"type":"refresh"' "$tmp/a.jsonl" | grep -v -E '^\{"type":"refresh","n":[0-9]+,"t_us":[0-9]+,"mode":"(graphics|text)","blank":(true|false),"frame_crc32":"[0-9a-f]{8}","dac_crc32":"[0-9a-f]{8}"\}$' | head -n 1)
[ -z "$bad" ] || fail "malformed refresh record: $bad"

# Every record comes in time order. A key enters the queue, and its record the trace, when it
# arrives: also one that is never read (the key at 5.5 s comes during the exit transition), and
# one that comes long before the show looks at the keyboard (0.5 s, during the start).
in_order() { grep -o '"t_us":[0-9]*' "$1" | cut -d: -f2 | awk 'NR > 1 && $1 < prev { exit 1 } { prev = $1 }'; }
in_order "$tmp/a.jsonl" || fail "records out of time order"
grep -q '^{"type":"key","t_us":5500000,"event":"arrived"}$' "$tmp/a.jsonl" || fail "unread key at 5.5 s"
"$INTRO" --headless --key-at 0.5 --trace "$tmp/c.jsonl" >/dev/null || fail "run c"
in_order "$tmp/c.jsonl" || fail "records of an early key out of time order"
grep -q '^{"type":"key","t_us":500000,"event":"arrived"}$' "$tmp/c.jsonl" || fail "key arrival at 0.5 s"

# Refreshes are numbered from 0 without a gap and end every 14,268.12 us.
awk -F'[:,]' '/"type":"refresh"/ { n=$4; t=$6; if (n != count) { print "gap at " n; exit 1 }
    count++; last=t } END { mean = last / count; if (mean < 14267.5 || mean > 14268.7) {
    print "mean refresh period " mean; exit 1 } }' "$tmp/a.jsonl" || fail "refresh numbering or period"
echo "ok   trace"

# --bench: one line on standard error with the show's own speed and the whole process's, which
# takes at least as long (its start-up and the trace's flush included), and the peak memory.
"$INTRO" --headless --key-at 5 --bench --trace "$tmp/d.jsonl" 2>"$tmp/bench" >/dev/null || fail "--bench"
[ "$(wc -l <"$tmp/bench")" = 1 ] || fail "--bench: $(cat "$tmp/bench")"
awk '{ if (!match($0, /^intro: [0-9.]+ virtual s; the show ran in ([0-9.]+) real s: [0-9]+ times real time; the whole process in ([0-9.]+) s: [0-9]+ times real time; peak memory [0-9.]+ MB$/)) exit 1
       split($0, f, " "); show = f[9]; whole = f[20]; if (whole + 0 < show + 0) exit 1 }' "$tmp/bench" ||
  fail "--bench line: $(cat "$tmp/bench")"
echo "ok   trace --bench"
