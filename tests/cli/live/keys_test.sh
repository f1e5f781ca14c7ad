#!/usr/bin/env bash
# Keys: the window's own (Shift, F11 twice, F1 and ? for the help, the volume and mute keys, the
# mouse wheel, F12) do not end the show, and what they do shows over the picture, as a
# screenshot of the screen sees; F12 saves the show's own 320x200 picture (the window's with
# --screenshot-size window; 720x400 for the text screen) into the pictures folder, or the working folder without one, and
# says where; an ordinary key then ends the show through its exit transition (the carriage
# return, exit 0).
source "$(dirname "$0")/live_lib.sh"
start_display 800x600

png_size() { python3 -c "import struct,sys; print('%dx%d' % struct.unpack('>II', open(sys.argv[1],'rb').read()[16:24]))" "$1"; }

player --scale 2 --mute
wait_window
keys shift F11
keys F11 F1 question XF86AudioRaiseVolume XF86AudioMute
xdotool mousemove --window "$wid" 300 200 click 4 click 5
f12
kill -0 $pid 2>/dev/null || fail "the window's own keys ended the show"
case "$(png_size "$shot")" in 320x200 | 720x400) ;; *) fail "F12 saved $(png_size "$shot"), not the show's own picture" ;; esac
grep -q "screenshot saved to $tmp/$shot" err.txt || fail "F12: $(cat err.txt)"
keys a
wait_exit 10
[ $rc = 0 ] || fail "ended by a key: exit code $rc"
only_carriage_return || fail "ended by a key: stdout"
echo "ok   live keys that do not end the show, and one that does"

# With a pictures folder, F12 saves there and the overlay names it.
mkdir -p "$HOME/Bilder" config
printf 'XDG_PICTURES_DIR="$HOME/Bilder"\n' >config/user-dirs.dirs
player --scale 1 --mute
wait_window
keys F12
wait_until 10 "F12 in the pictures folder" test -s "$HOME/Bilder/intro-screenshot-0001.png"
grep -q "screenshot saved to $HOME/Bilder/intro-screenshot-0001.png" err.txt || fail "$(cat err.txt)"
kill -INT $pid
wait_exit 10
echo "ok   live F12 into the pictures folder"
