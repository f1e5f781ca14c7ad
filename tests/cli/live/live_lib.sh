# What every live window test shares (sourced): a private X server started for the test alone,
# a window manager where the test needs one, and waits that end as soon as the state they wait
# for is there (a window, a title, a file, an exit), each with a limit that fails the test.
#
#   start_display WxH [wm]   an Xvfb of its own (at a display number of its own, ready once it
#                            answers) and, with "wm", Openbox on it
#   wait_until SECONDS WHAT COMMAND...   runs COMMAND until it succeeds, or fails the test
#   player ARGS...           starts the player in the background: $pid, its output in
#                            $tmp/out.txt and $tmp/err.txt
#   wait_window              the player's window: $wid
#   title_is PATTERN / wait_title PATTERN   the window's title
#   wait_exit SECONDS [WHAT] the player's exit: $rc
#   f12                      F12, and its file: $shot
#   f12_settled              F12 until the picture stays the same for a third of a second (the
#                            screen shows the show a little behind the show itself: paused, it
#                            comes to rest)
set -u
fail() { echo "FAIL $*"; exit 1; }

if ! "$INTRO" --help | grep -q -- --fullscreen; then
  echo "skip live window: this build has no live player (built without SDL2)"
  exit 0
fi
for tool in Xvfb xdotool xprop python3; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps.sh --test installs it)"
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tools=$here/live_tools.py
tmp=$(mktemp -d)
children=()
cleanup() {
  # The player first, then the window manager, then the server.
  for ((i = ${#children[@]} - 1; i >= 0; i--)); do kill "${children[i]}" 2>/dev/null; done
  wait 2>/dev/null
  # LIVE_TEST_KEEP=DIR keeps what the test made (screenshots, messages) for a look.
  [ -n "${LIVE_TEST_KEEP:-}" ] && cp -r "$tmp" "$LIVE_TEST_KEEP"
  rm -rf "$tmp"
}
trap cleanup EXIT
cd "$tmp" || exit 1
# Nothing of the person running the tests is read or written: settings, the remembered way of
# drawing, pictures folder, sound.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache SDL_AUDIODRIVER=dummy
unset XDG_PICTURES_DIR
mkdir -p "$HOME"

now_us() { echo $((${EPOCHREALTIME//[.,]/})); }  # the decimal mark is the locale's
wait_until() {  # $1: whole seconds, $2: what is awaited (for the failure), the rest: the test
  local limit=$1 what=$2
  shift 2
  # Counted in microseconds: $SECONDS ticks whole seconds, so a limit of N could end after N-1.
  local end=$(($(now_us) + limit * 1000000))
  until "$@"; do
    [ "$(now_us)" -lt $end ] || fail "waited ${limit} s for $what"
    sleep 0.02
  done
}

server_answers() { xprop -display ":$1" -root >/dev/null 2>&1; }
server_starts() {  # $1: number, $2: pid; true once it answers, false once it has given up
  server_answers "$1" && return 0
  kill -0 "$2" 2>/dev/null || return 0
  return 1
}
start_display() {  # $1: WxH, $2: "wm" for a window manager
  # A display number of its own, at random among many, so that a server of another test that is
  # still going away never shares it (-displayfd would hand out the lowest free number, the one
  # a server just left).
  local n xvfb attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    n=$((1000 + RANDOM % 30000))
    [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: the server would start afresh whenever its last client left (the probe below,
    # a player between two runs), refusing whoever connects meanwhile.
    Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp -noreset 2>"$tmp/xvfb.log" &
    xvfb=$!
    wait_until 30 "the X server :$n to start" server_starts "$n" "$xvfb"
    if server_answers "$n"; then
      children+=($xvfb)
      break
    fi
    wait "$xvfb" 2>/dev/null  # the number was taken meanwhile: another
    n=
  done
  [ -n "$n" ] || fail "no X server started: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$n"
  if [ "${2:-}" = wm ]; then
    command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps.sh --test installs it)"
    openbox --sm-disable >/dev/null 2>&1 &
    children+=($!)
    wait_until 30 "the window manager to start" \
      sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
  fi
}

player() {
  "$INTRO" "$@" >"$tmp/out.txt" 2>"$tmp/err.txt" &
  pid=$!
  children+=($pid)
}

window_found() {
  kill -0 "$pid" 2>/dev/null || fail "the player ended before its window showed: $(cat "$tmp/err.txt")"
  wid=$(xdotool search --onlyvisible --name '^intro: ' 2>/dev/null | head -n 1) && [ -n "$wid" ]
}
wait_window() { wait_until 30 "the player's window" window_found; }

title() { xdotool getwindowname "$wid" 2>/dev/null; }
title_is() {  # $1: a pattern the title matches
  local t
  t=$(title) || return 1
  # shellcheck disable=SC2254
  case "$t" in $1) return 0 ;; esac
  return 1
}
wait_title() { wait_until 10 "the title to match $1 (it is $(title))" title_is "$1"; }

exited() { ! kill -0 "$pid" 2>/dev/null; }
wait_exit() {  # $1: seconds, $2: what ended it (for the failure)
  wait_until "$1" "the player to end${2:+ after $2}" exited
  wait "$pid"
  rc=$?
}

# stdout is the show's one carriage return and nothing else.
only_carriage_return() { [ "$(od -An -tx1 "$tmp/out.txt" | tr -d ' \n')" = 0d ]; }

# Keys go to the window.
keys() { xdotool windowfocus --sync "$wid" key "$@"; }

# F12 into the working folder ($tmp; no pictures folder is set): waits for the next numbered
# file, whose name is then in $shot. Keys are handled in order, so once it is there every key
# typed before it has been handled too.
shot_count=0
f12() {
  shot_count=$((shot_count + 1))
  shot=$(printf 'intro-screenshot-%04d.png' $shot_count)
  keys F12
  wait_until 10 "F12 to save $shot" test -s "$shot"
}

now_ms() { echo $(($(now_us) / 1000)); }
f12_settled() {  # the same picture across a third of a second, more than the screen lags by
  local end=$((SECONDS + 10)) first first_ms
  f12
  first=$shot
  first_ms=$(now_ms)
  while true; do
    f12
    if [ $(($(now_ms) - first_ms)) -ge 300 ]; then
      cmp -s "$first" "$shot" && return 0
      first=$shot
      first_ms=$(now_ms)
    fi
    [ $SECONDS -lt $end ] || fail "the picture did not come to rest within 10 s"
  done
}
