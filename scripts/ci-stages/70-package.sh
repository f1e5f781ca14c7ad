#!/usr/bin/env bash
# The Debian package: cpack makes it from the main build; it must install on this Debian with its
# dependencies (ffmpeg only recommended); then the program, run from an unpacked copy of the
# package, must work, and the man page, the completions, the desktop entry and the MIME type it
# installs must be in place and well formed; lintian finds no error or warning in it; a second
# cpack of the same commit gives the same bytes; and where apt-file knows Debian's files, no path
# it ships belongs to another Debian package.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${INTRO_NATIVE_BUILD:-$PWD/build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: FAIL $*" >&2; exit 1; }

rm -f "$build"/intro_*.deb
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(realpath "$build"/intro_*.deb)
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KB"

# Reproducible: cpack again (every file installed anew, so with new times) gives the same bytes.
mv "$deb" "$tmp/first.deb"
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
cmp -s "$tmp/first.deb" "$deb" || fail "two cpack runs of one commit give different packages"
echo "package: a second cpack gives the same $(stat -c %s "$deb") bytes"

# lintian: nothing above the level of information; what it notes is in the package's own
# lintian-overrides, each with its reason.
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
  { cat "$tmp/lintian.log"; fail "lintian"; }
grep -v 'running with root privileges' "$tmp/lintian.log" | sed 's/^/package: lintian: /' || true
dpkg-deb -f "$deb" Depends Recommends
dpkg-deb -f "$deb" Depends | grep -q ffmpeg && fail "ffmpeg is a dependency; it is only recommended"
dpkg-deb -f "$deb" Recommends | grep -q ffmpeg || fail "ffmpeg is not recommended"
# Every dependency can be met here (a simulated install changes nothing).
apt-get install -s "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get cannot install it"; }

root=$tmp/root
dpkg-deb -x "$deb" "$root"
intro=$root/usr/bin/intro
for f in usr/share/man/man6/intro-player.6.gz usr/share/doc/intro/changelog.gz usr/share/bash-completion/completions/intro \
         usr/share/zsh/vendor-completions/_intro usr/share/fish/vendor_completions.d/intro.fish \
         usr/share/applications/intro.desktop usr/share/mime/packages/intro.xml \
         usr/share/icons/hicolor/scalable/apps/intro.svg usr/share/doc/intro/copyright; do
  [ -s "$root/$f" ] || fail "$f is missing"
done

# With the libretro core, its Kodi add-on, whose library is a link to the packaged core, and
# GNOME Games' description of it beside it, naming it.
multiarch=$(gcc -print-multiarch)
if [ -e "$root/usr/lib/$multiarch/libretro/intro_libretro.so" ]; then
  grep -qx 'Module=intro_libretro.so' "$root/usr/lib/$multiarch/libretro/intro.libretro" ||
    fail "GNOME Games' description of the core is missing or names another library"
  [ -s "$root/usr/share/kodi/addons/game.libretro.intro/addon.xml" ] || fail "the Kodi add-on is missing"
  [ "$(readlink -f "$root/usr/lib/$multiarch/kodi/addons/game.libretro.intro/intro_libretro.so")" = \
    "$(readlink -f "$root/usr/lib/$multiarch/libretro/intro_libretro.so")" ] ||
    fail "the Kodi add-on's library is no link to the packaged core"
fi

# The program runs and says what it was built with.
"$intro" --version >"$tmp/version"
cat "$tmp/version"
# "unknown" where the sources are not a git checkout (or git may not read it).
grep -q -E '^intro [0-9.]+ \(commit ([0-9a-f]+\+?|unknown), ' "$tmp/version" ||
  fail "--version names no commit"
grep -q '^live window: ' "$tmp/version" || fail "--version says nothing of the live window"
if grep -q '^INTRO_INSTALL_WEB_PAGE:BOOL=ON' "$build/CMakeCache.txt"; then
  grep -q "^web page: installed in $root/usr/share/intro/web" "$tmp/version" ||
    fail "INTRO_INSTALL_WEB_PAGE is on but --version does not find the page installed"
else
  [ ! -e "$root/usr/share/intro/web" ] || fail "INTRO_INSTALL_WEB_PAGE is off but the page is in the package"
fi
"$intro" --version --verbose | grep -q 'GPL-2.0-or-later' || fail "--version --verbose names no licence"
"$intro" render --at 8 -q -o "$tmp/shot.png" || fail "the installed program cannot render"
"$intro" check >/dev/null || fail "the installed program cannot check the built-in show"

# The man page is section 6 and formats without a warning.
zcat "$root/usr/share/man/man6/intro-player.6.gz" >"$tmp/intro.6"
grep -q '^\.TH INTRO\\-PLAYER 6 ' "$tmp/intro.6" || fail "the man page is not intro-player in section 6"
warnings=$(groff -man -Tutf8 -ww -z "$tmp/intro.6" 2>&1)
[ -z "$warnings" ] || fail "the man page: $warnings"
groff -man -Tascii -P-cbou "$tmp/intro.6" 2>/dev/null | grep -q -- '--key-after-script' ||
  fail "the man page lacks an option of render"

# The completions load and complete a command, an option and an option's value.
mkdir "$tmp/empty"  # no file names to complete
complete_bash() {
  (cd "$tmp/empty" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _intro; echo "${COMPREPLY[*]}"' \
    _ "$root/usr/share/bash-completion/completions/intro" "$@")
}
[ "$(complete_bash intro rend)" = render ] || fail "bash completes 'rend' as '$(complete_bash intro rend)'"
[ "$(complete_bash intro render --dur)" = --duration ] || fail "bash does not complete render --dur"
[ "$(complete_bash intro --drawing '')" = "auto gpu cpu" ] || fail "bash does not offer --drawing's values"
zsh -n "$root/usr/share/zsh/vendor-completions/_intro" || fail "the zsh completion does not parse"
fish -n "$root/usr/share/fish/vendor_completions.d/intro.fish" || fail "the fish completion does not parse"
fish -c "source $root/usr/share/fish/vendor_completions.d/intro.fish; complete -C 'intro render --dur'" |
  grep -q -- '^--duration' || fail "fish does not complete render --dur"

# The desktop entry and the MIME type.
desktop-file-validate "$root/usr/share/applications/intro.desktop" || fail "the desktop entry"
grep -q '^MimeType=application/x-intro-show;' "$root/usr/share/applications/intro.desktop" ||
  fail "the desktop entry does not open show files"
# A refusal is shown in a message box only when the desktop entry says it started the program.
grep -q '^Exec=intro --from-desktop %f$' "$root/usr/share/applications/intro.desktop" ||
  fail "the desktop entry does not start intro with --from-desktop"
mkdir -p "$tmp/mime/packages"
cp "$root/usr/share/mime/packages/intro.xml" "$tmp/mime/packages/"
update-mime-database "$tmp/mime" >"$tmp/mime.log" 2>&1 || fail "the MIME type does not load"
grep -q 'application/x-intro-show' "$tmp/mime/globs2" || fail "the MIME type has no glob"
# No path the package ships belongs to another Debian package (apt-file's index, where it has one:
# `apt-file update` makes it).
if command -v apt-file >/dev/null && apt-file search -x '^/usr/bin/dpkg$' 2>/dev/null | grep -q .; then
  clashes=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' |
    while read -r f; do apt-file search -x "^${f//./\\.}\$" 2>/dev/null || true; done)
  [ -z "$clashes" ] || fail "paths other Debian packages ship: $clashes"
  echo "package: apt-file knows no other package with any of its files"
else
  echo "package: no apt-file index here: not looked up which other packages ship its paths"
fi
echo "package: ok"
