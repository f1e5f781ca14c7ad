#!/usr/bin/env bash
# The libretro core in Debian's Kodi, through its game add-on game.libretro.intro: `cmake --install`
# must lay the add-on out as Debian's game add-ons are (its description and resources in
# share/kodi/addons, a link to the installed core in Kodi's add-on library folder), naming the
# core's extensions. Then Kodi, under Xvfb with a home of its own and its sound going to ALSA's
# null device, must list the add-on, play the built-in show (no content) and show files (a show
# description and a payload image), and its screen must show the player's picture: scaled down to
# 40x25, close to `intro render`'s of the refresh Kodi's clock is at (Kodi scales and filters the
# picture, and its clock, read before and after the screenshot, says the refresh to a few frames).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${INTRO_NATIVE_BUILD:-$PWD/build}
intro=$build/intro
tmp=$(mktemp -d)
pids=()
cleanup() {
  # Kodi's program, which its starter script (one of pids) runs, too.
  for pid in "${pids[@]}"; do
    kill $(pgrep -P "$pid" 2>/dev/null) "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "kodi: FAIL $*" >&2; exit 1; }
[ -f "$build/intro_libretro.so" ] || fail "$build/intro_libretro.so was not built (-DINTRO_LIBRETRO=OFF?)"

# ---- the add-on, installed ----
cmake --install "$build" --prefix "$tmp/usr" >/dev/null
multiarch=$(gcc -print-multiarch)
addon=$tmp/usr/share/kodi/addons/game.libretro.intro
link=$tmp/usr/lib/$multiarch/kodi/addons/game.libretro.intro/intro_libretro.so
core=$tmp/usr/lib/$multiarch/libretro/intro_libretro.so
for f in addon.xml resources/settings.xml resources/buttonmap.xml \
         resources/language/resource.language.en_gb/strings.po; do
  [ -s "$addon/$f" ] || fail "the add-on has no $f"
done
[ -L "$link" ] && [ "$(readlink -f "$link")" = "$(readlink -f "$core")" ] ||
  fail "Kodi's add-on library folder has no link to the installed core"
case "$(readlink "$link")" in /*) fail "the link to the core is absolute: $(readlink "$link")" ;; esac
python3 - "$addon" "$tmp/usr/share/libretro/info/intro_libretro.info" <<'PY' || fail "the add-on's description"
import re, sys, xml.etree.ElementTree as ET
addon, info = sys.argv[1:]
root = ET.parse(addon + "/addon.xml").getroot()
for name in ("settings.xml", "buttonmap.xml"):
    ET.parse(addon + "/resources/" + name)
client = root.find("extension[@point='kodi.gameclient']")
assert root.get("id") == "game.libretro.intro", "the add-on's id"
assert client.get("library_linux") == "intro_libretro.so", "the library it names"
assert client.findtext("supports_standalone") == "true", "it does not play without content"
wanted = re.search(r'^supported_extensions = "([^"]*)"$', open(info).read(), re.M).group(1)
assert client.findtext("extensions") == wanted, "its extensions are not the information file's"
option = ET.parse(addon + "/resources/settings.xml").getroot().find(".//setting[@id='intro_speaker_filter']")
assert option is not None and option.get("values") == "cone|flat", "no speaker-filter option"
PY
echo "kodi: the add-on is installed, with a link to the core"

# ---- Kodi ----
home=$tmp/home
mkdir -p "$home/.kodi/addons" "$home/.kodi/userdata"
# Installed where Kodi looks for a user's add-ons, which keep their library in their own folder.
cp -r "$addon" "$home/.kodi/addons/"
ln -s "$core" "$home/.kodi/addons/game.libretro.intro/intro_libretro.so"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$home/.kodi/userdata/advancedsettings.xml" <<XML
<advancedsettings version="1.0"><jsonrpc><tcpport>$port</tcpport></jsonrpc><splash>false</splash></advancedsettings>
XML
# No in-game help over the first frames, and no saved game to resume.
cat >"$home/.kodi/userdata/guisettings.xml" <<XML
<settings version="2">
  <setting id="gamesgeneral.showosdhelp">false</setting>
  <setting id="gamesgeneral.enableautosave">false</setting>
</settings>
XML
echo 'pcm.!default { type null }' >"$home/.asoundrc"

# rpc METHOD [PARAMS]: Kodi's JSON-RPC answer's result (the notifications it sends are skipped).
cat >"$tmp/rpc.py" <<'PY'
import json, socket, sys
port, method = int(sys.argv[1]), sys.argv[2]
params = json.loads(sys.argv[3]) if len(sys.argv) > 3 else {}
with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
    s.sendall(json.dumps({"jsonrpc": "2.0", "id": 1, "method": method, "params": params}).encode())
    text, decoder = "", json.JSONDecoder()
    while True:
        chunk = s.recv(65536)
        if not chunk:
            sys.exit("Kodi closed the connection")
        text += chunk.decode()
        while text:
            try:
                answer, end = decoder.raw_decode(text)
            except ValueError:
                break
            text = text[end:].lstrip()
            if answer.get("id") == 1:
                if "error" in answer:
                    sys.exit(f"{method}: {answer['error']}")
                print(json.dumps(answer["result"]))
                sys.exit(0)
PY
rpc() { python3 "$tmp/rpc.py" "$port" "$@"; }
# player: the id of the player that plays (Kodi numbers them anew); clock: how far, in ms, the
# game that plays has run (0 while none plays yet).
player() { rpc Player.GetActivePlayers | python3 -c 'import json, sys; print(json.load(sys.stdin)[0]["playerid"])'; }
clock() {
  { rpc Player.GetProperties "{\"playerid\":$(player),\"properties\":[\"time\"]}" | python3 -c \
    'import json, sys; t = json.load(sys.stdin)["time"]; print(((t["hours"] * 60 + t["minutes"]) * 60 + t["seconds"]) * 1000 + t["milliseconds"])'
  } 2>/dev/null || echo 0
}
window() { rpc GUI.GetProperties '{"properties":["currentwindow"]}' | python3 -c 'import json,sys; print(json.load(sys.stdin)["currentwindow"]["id"])'; }

Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
display=:$(cat "$tmp/display")
# In the temporary folder, without core dumps (Kodi's starter script asks for them).
(cd "$tmp" && ulimit -c 0 && HOME=$home DISPLAY=$display KODI_AE_SINK=ALSA \
  exec kodi --windowing=x11 --logging=console >"$tmp/kodi.log" 2>&1) &
kodi=$!
pids+=("$kodi")
for _ in $(seq 120); do rpc JSONRPC.Ping >/dev/null 2>&1 && break; sleep 0.5; done
rpc JSONRPC.Ping >/dev/null 2>&1 || { tail -20 "$tmp/kodi.log"; fail "Kodi does not answer"; }

rpc Addons.GetAddons '{"type":"kodi.gameclient","properties":["name"]}' >"$tmp/clients.json"
grep -q '"game.libretro.intro"' "$tmp/clients.json" || fail "Kodi does not list the add-on: $(cat "$tmp/clients.json")"
echo "kodi: Kodi lists the game add-on game.libretro.intro"
# A new add-on comes disabled, and Kodi asks (a dialog for each) whether to enable it.
for id in game.libretro game.libretro.intro; do
  rpc Addons.SetAddonEnabled "{\"addonid\":\"$id\",\"enabled\":true}" >/dev/null
done

# play NAME METHOD PARAMS LOG-LINE SHOW: Kodi, asked by METHOD, plays SHOW (none: the built-in
# show), its core logs LOG-LINE, and 4 s in Kodi shows the picture `intro render` makes.
play() {
  local name=$1 method=$2 params=$3 started=$4 show=$5
  # From Kodi's home screen (12906, the game's window, is left when the game before has stopped),
  # each of Kodi's questions (dialogs) answered no.
  for _ in $(seq 60); do
    case $(window) in 10000) break ;; 12906) ;; *) rpc Input.Back >/dev/null ;; esac
    sleep 0.5
  done
  rpc "$method" "$params" >/dev/null || fail "$name: Kodi does not open it"
  for _ in $(seq 120); do grep -qF "$started" "$tmp/kodi.log" && break; sleep 0.5; done
  grep -qF "$started" "$tmp/kodi.log" || { tail -20 "$tmp/kodi.log"; fail "$name: the core does not play it"; }
  local ms=0
  for _ in $(seq 120); do
    case $(window) in
      12906) ms=$(clock); [ "$ms" -ge 4000 ] && break ;;
      10000) ;;
      *) rpc Input.Back >/dev/null ;;  # a dialog over the game holds it (Back in the game would too)
    esac
    sleep 0.5
  done
  [ "$ms" -ge 4000 ] || { tail -20 "$tmp/kodi.log"; fail "$name: Kodi's game window does not run"; }
  # Kodi's clock, read before and after the screenshot: the refresh it shows is between them.
  local before after
  before=$(clock)
  ffmpeg -v error -f x11grab -video_size 1280x720 -i "$display" -frames:v 1 "$tmp/$name.png" ||
    fail "$name: no screenshot"
  after=$(clock)
  ms=$(((before + after) / 2))
  rpc Player.Stop "{\"playerid\":$(player)}" >/dev/null
  # Stopping is done in the background: the next show or the quit waits until no player is left.
  for _ in $(seq 60); do [ "$(rpc Player.GetActivePlayers)" = "[]" ] && break; sleep 0.25; done
  [ "$(rpc Player.GetActivePlayers)" = "[]" ] || fail "$name: Kodi does not stop the game"
  local refresh=$((ms * 70086 / 1000000))
  "$intro" render ${show:+"$show"} --refresh "$refresh" --no-aspect-ratio -q -o "$tmp/$name-ref.png" ||
    fail "$name: intro render"
  # Where on the screen Kodi draws the picture: the part that is not black.
  local crop
  crop=$(ffmpeg -i "$tmp/$name.png" -vf cropdetect=limit=8:round=2:skip=0 -f null - 2>&1 |
    grep -o 'crop=[0-9:]*' | tail -1 || true)
  [ -n "$crop" ] || fail "$name: the screen is black"
  for f in "$name" "$name-ref"; do
    local filters="scale=40:25:flags=area"
    [ "$f" = "$name" ] && filters="$crop,$filters"
    ffmpeg -v error -i "$tmp/$f.png" -vf "$filters" -f rawvideo -pix_fmt rgb24 "$tmp/$f.rgb" ||
      fail "$name: ffmpeg"
  done
  local distance
  distance=$(python3 -c 'import sys; a, b = (open(f, "rb").read() for f in sys.argv[1:]); print(round(sum(abs(x - y) for x, y in zip(a, b)) / len(a), 1))' \
    "$tmp/$name.rgb" "$tmp/$name-ref.rgb")
  echo "kodi: $name: Kodi shows the show at ${crop#crop=} at ${ms} ms; its picture is $distance from refresh $refresh's (0 to 255)"
  python3 -c 'import sys; sys.exit(float(sys.argv[1]) > 12)' "$distance" ||
    fail "$name: Kodi's screen is not the player's picture (kept in $tmp/$name.png)"
}

"$intro" new "$tmp/starter" >/dev/null
"$intro" build "$tmp/starter/show.txt" -o "$tmp/starter/show.bin" >/dev/null
play builtin Addons.ExecuteAddon '{"addonid":"game.libretro.intro"}' "[intro] playing built-in show" ""
# A show file: .bin and .txt are also Kodi's video and text files, so Kodi is told the player.
play description Player.Open "{\"item\":{\"file\":\"$tmp/starter/show.txt\"},\"options\":{\"playername\":\"RetroPlayer\"}}" \
  "[intro] playing show.txt" "$tmp/starter/show.txt"
play payload Player.Open "{\"item\":{\"file\":\"$tmp/starter/show.bin\"},\"options\":{\"playername\":\"RetroPlayer\"}}" \
  "[intro] playing show.bin" "$tmp/starter/show.bin"
rpc Application.Quit >/dev/null || true
for _ in $(seq 60); do kill -0 "$kodi" 2>/dev/null || break; sleep 0.5; done
kill -0 "$kodi" 2>/dev/null && fail "Kodi does not quit"
status=0
wait "$kodi" || status=$?
[ "$status" -lt 128 ] || { tail -20 "$tmp/kodi.log"; fail "Kodi ended with signal $((status - 128))"; }
echo "kodi: ok"
