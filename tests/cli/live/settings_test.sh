#!/usr/bin/env bash
# What the window remembers, under a window manager: the size and place it was left at, full
# screen, the volume and mute come back the next time; options on the command line win;
# --no-remember neither reads nor writes, nor does a run that Ctrl+C ends; a broken or foreign file is ignored with one warning
# and written anew; the file is replaced whole, never written in place.
source "$(dirname "$0")/live_lib.sh"
start_display 1280x800 wm
settings=$XDG_CONFIG_HOME/intro/live-window.conf

geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print w "x" h "+" x "+" y}'; }
setting() { sed -n "s/^$1 = //p" "$settings"; }
stop() {  # closed as a person closes it (Ctrl+C saves nothing)
  python3 "$tools" close "$wid"
  wait_exit 15
  [ $rc = 0 ] || fail "exit code $rc: $(cat err.txt)"
}

# Moved, made smaller, two steps softer and muted: remembered.
player --key-at 1000
wait_window
xdotool windowmove --sync "$wid" 100 120 windowsize --sync "$wid" 700 500
keys XF86AudioLowerVolume XF86AudioLowerVolume XF86AudioMute
f12  # the keys and the window's changes are handled
left=$(geometry)
stop
[ -s "$settings" ] || fail "no settings written"
[ "$(setting window)" = "$left" ] || fail "window: $(setting window), left at $left"
[ "$(setting volume)" = 40 ] && [ "$(setting mute)" = yes ] && [ "$(setting fullscreen)" = no ] ||
  fail "settings: $(cat "$settings")"
inode=$(stat -c %i "$settings")

player --key-at 1000
wait_window
[ "$(geometry)" = "$left" ] || fail "the window opened at $(geometry), was left at $left"
keys F11
wait_until 5 "full screen" sh -c "xprop -id $wid _NET_WM_STATE | grep -q FULLSCREEN"
f12
stop
[ "$(setting fullscreen)" = yes ] || fail "full screen not remembered: $(cat "$settings")"
[ "$(setting window)" = "$left" ] || fail "full screen: the window's place was lost: $(setting window)"
[ "$(stat -c %i "$settings")" != "$inode" ] || fail "the settings file was written in place"
echo "ok   live settings remembered"

# The command line wins: --scale opens a window of that size, --volume sets the volume.
player --key-at 1000 --scale 1 --volume 70
wait_window
g=$(geometry)
[ "${g%%+*}" = 320x240 ] || fail "--scale 1 over remembered settings: $g"
xprop -id "$wid" _NET_WM_STATE | grep -q FULLSCREEN && fail "--scale 1 opened in full screen"
stop
[ "$(setting volume)" = 70 ] && [ "$(setting mute)" = no ] || fail "--volume 70: $(cat "$settings")"

# --no-remember: the defaults, and the file as it was.
cp "$settings" before.conf
player --key-at 1000 --no-remember
wait_window
g=$(geometry)
[ "${g%%+*}" = 960x720 ] || fail "--no-remember: $g"
keys XF86AudioRaiseVolume
f12
stop
cmp -s before.conf "$settings" || fail "--no-remember wrote the settings"
player --key-at 1000
wait_window
keys XF86AudioRaiseVolume
f12
kill -INT $pid
wait_exit 15
cmp -s before.conf "$settings" || fail "a run ended by Ctrl+C wrote the settings"
echo "ok   live options win over settings; --no-remember and Ctrl+C save nothing"

# A foreign file: one warning, the defaults, and a file of this player's after.
for content in '[Window]\nwidth=700\n' '\x00\x01\x02' '# intro: the live window'"'"'s settings\nvolume = loud\n'; do
  printf "$content" >"$settings"
  player --key-at 1000
  wait_window
  g=$(geometry)
  stop
  [ "${g%%+*}" = 960x720 ] || fail "a foreign settings file: the window opened at $g"
  grep -v '^intro: screenshot' err.txt >warnings.txt
  [ "$(wc -l <warnings.txt)" = 1 ] && grep -q "^intro: warning: $settings: .*; ignored, and written anew" warnings.txt ||
    fail "a foreign settings file: $(cat err.txt)"
  [ "$(setting volume)" = 50 ] || fail "not written anew: $(cat "$settings")"
done
echo "ok   live foreign settings ignored with one warning"
