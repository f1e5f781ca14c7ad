#!/usr/bin/env bash
# --watch: a show description that no longer builds says why in the title, and Pause keeps it
# there (the title says both); mended, the title names the show again.
source "$(dirname "$0")/live_lib.sh"
start_display 640x480

"$INTRO" new show >/dev/null || fail "intro new"
player show/show.txt --watch --mute --scale 1 --key-at 100000
wait_window
shown=$(title)  # the show's own title
cp show/script.txt good.txt
printf 'Hello [Tc] there\n' >show/script.txt  # no end marker: does not build
wait_title '*script.txt:1:7: error*'
keys Pause
wait_title '*error*paused*'
keys a
fault_not_paused() { title_is '*script.txt:1:7: error*' && ! title_is '*paused*'; }
wait_until 10 "the fault in the title without the pause (it is $(title))" fault_not_paused
cp good.txt show/script.txt
wait_title "$shown"
kill -INT $pid
wait_exit 15
echo "ok   live --watch title"
