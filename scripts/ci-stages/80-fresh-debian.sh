#!/usr/bin/env bash
# A new user's first steps on a stock Debian 12: a minbase system is bootstrapped from this
# machine's own apt source, the commit is cloned into it, and there, as root, the README's play
# command runs word for word (it builds, then refuses with the no-display line, since there is no
# display), then the install steps of the README's test command (every package list), then the
# main build's tests, the web page's tests on Debian's own Node and npm, and the Debian package,
# which must also install beside Debian's `manpages`. Package counts, disk use and times go to
# standard output.
#
# The bootstrapped system is kept in INTRO_CI_CACHE (default /var/cache/intro-ci) with the .deb
# files apt downloads, and unpacked afresh for every run: every package is installed by the
# README's lists inside it, so the cache saves only downloads. The system's proc, sys and dev
# mounts live in a private mount namespace and vanish with it.
set -euo pipefail
cd "$(dirname "$0")/../.."
say() { echo "fresh-debian: $*"; }
fail() { echo "fresh-debian: FAIL $*" >&2; exit 1; }
if [ "$(id -u)" != 0 ]; then
  say "skip: bootstrapping a system needs root"
  exit 0
fi
git rev-parse --verify -q HEAD >/dev/null || fail "not a git checkout: there is no commit to try"
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  say "the working tree has changes; this tries the commit $commit without them"

# The machine's own Debian mirror: the URIs of the apt source that carries bookworm.
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || fail "$sources is missing: no Debian mirror to bootstrap from"
mirror=$(awk '/^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") print uri }' \
  "$sources" | head -n 1)
[ -n "$mirror" ] || fail "$sources names no mirror with the suite bookworm"

cache=${INTRO_CI_CACHE:-/var/cache/intro-ci}
base=$cache/bookworm-minbase.tar
mkdir -p "$cache/apt-archives/partial"
start=$(date +%s)
if [ ! -s "$base" ]; then
  say "bootstrapping Debian 12 minbase from $mirror into $base"
  boot=$(mktemp -d "$cache/boot.XXXXXX")
  debootstrap --variant=minbase bookworm "$boot/root" "$mirror" >"$boot/log" 2>&1 ||
    { tail -n 30 "$boot/log"; rm -rf --one-file-system "$boot"; fail "debootstrap"; }
  tar -C "$boot/root" -cf "$base.new" . && mv "$base.new" "$base"
  rm -rf --one-file-system "$boot"
fi

work=$(mktemp -d /var/tmp/intro-fresh.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root
mkdir "$root"
tar -C "$root" -xf "$base"
# The same suites as this machine (bookworm, bookworm-updates, bookworm-security), its name
# service, and its CA bundle for npm: the registry is reached through this workplace's proxy.
rm -f "$root/etc/apt/sources.list"
cp "$sources" "$root/etc/apt/sources.list.d/debian.sources"
cp /etc/resolv.conf /etc/hosts "$root/etc/"
cp /etc/ssl/certs/ca-certificates.crt "$root/etc/host-ca-certificates.crt"
# No service starts inside (there is no init to stop it).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
git clone -q --no-hardlinks "$PWD" "$root/root/intro"
git -C "$root/root/intro" checkout -q "$commit"

cat >"$root/root/fresh-run.sh" <<'INNER'
set -euo pipefail
cd /root/intro
say() { echo "fresh-debian: $*"; }
fail() { echo "fresh-debian: FAIL $*" >&2; exit 1; }
# The README's commands: the first ```sh block after each of these lines.
readme_command() {
  awk -v heading="$1" 'index($0, heading) == 1 { found = 1 } found && /^```sh/ { inside = 1; next }
                       inside && /^```/ { exit } inside { print }' README.md
}
play=$(readme_command "Install what the build needs")
tests=$(readme_command "Build and run every test")
[ -n "$play" ] && [ -n "$tests" ] || fail "the README's play or test command is not found"
stats() {
  echo "$(dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii') packages," \
       "$(du -sxm --exclude=/root/intro --exclude=/var/cache/apt/archives / | cut -f1) MB" \
       "(without the sources, the builds and apt's downloaded files)"
}
say "Debian $(cat /etc/debian_version) minbase: $(stats)"

t=$(date +%s)
set +e
bash -c "$play" >/root/play.log 2>&1
code=$?
set -e
[ "$code" = 2 ] && tail -n 1 /root/play.log | grep -q '^intro: cannot open a window (no display' ||
  { tail -n 30 /root/play.log; fail "the play command ended with code $code, not the no-display line"; }
say "play command: $(($(date +%s) - t)) s, built and refused with: $(tail -n 1 /root/play.log)"
say "after the play command: $(stats)"

# The test command is its install steps, then scripts/test.sh.
install=${tests% && bash scripts/test.sh}
[ "$install" != "$tests" ] || fail "the test command does not end with scripts/test.sh: $tests"
t=$(date +%s)
bash -c "$install" >/root/install.log 2>&1 || { tail -n 30 /root/install.log; fail "$install"; }
say "test command's install steps: $(($(date +%s) - t)) s"
say "after them: $(stats)"
say "node $(node --version) and npm $(npm --version) from $(dpkg-query -W -f='${Package} ${Version}' nodejs)"

# The main build and its tests, the web page's tests (npm ci on Debian's Node) and the package.
t=$(date +%s)
INTRO_STAGES="50-web 70-package" bash scripts/test.sh >/root/test.log 2>&1 ||
  { tail -n 60 /root/test.log; fail "scripts/test.sh with the web page and the package"; }
grep -E '^(===|package: |[0-9]+% tests passed)|tests? (passed|failed)|^# (pass|fail)' /root/test.log |
  sed 's/^/fresh-debian:   /'
say "build, web page, package and tests: $(($(date +%s) - t)) s"

# The package installs beside Debian's manual pages.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends manpages \
  ./build/intro_*_amd64.deb >/root/deb.log 2>&1 || { tail -n 20 /root/deb.log; fail "installing the package beside manpages"; }
intro --version | head -n 1 | sed 's/^/fresh-debian:   installed: /'
say "the package installs beside manpages $(dpkg-query -W -f='${Version}' manpages)"
INNER

# shellcheck disable=SC2016  # expanded by the namespace's shell
unshare -m --propagation private bash -c '
  set -euo pipefail
  root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --bind "$2" "$root/var/cache/apt/archives"
  exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    NODE_EXTRA_CA_CERTS=/etc/host-ca-certificates.crt bash /root/fresh-run.sh' \
  _ "$root" "$cache/apt-archives" </dev/null
say "ok in $(($(date +%s) - start)) s"
