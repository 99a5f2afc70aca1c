#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 system, a chroot made with debootstrap from
# Debian's mirror, the way `apt install ./sentinex_*.deb` installs it on a new machine, and runs
# the installed programs there: sentinex-check against the demo feed (served from the build
# tree, when built) and Sentinex for a few seconds on Qt's offscreen platform. As root.
#
# Usage: scripts/try-deb.sh [PACKAGE]     (default: build-deb/sentinex_*.deb)
# The pristine chroot is kept in build-deb/bookworm and copied for every try.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/demo-server.sh"
deb=${1:-$(echo "$root"/build-deb/sentinex_*.deb)}
[[ -f $deb ]] || { echo "No package at $deb: run scripts/build-deb.sh first" >&2; exit 1; }
command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap

pristine=${SENTINEX_CHROOT:-$root/build-deb/bookworm}
if [[ ! -x $pristine/usr/bin/apt-get ]]; then
    rm -rf "$pristine.partial"
    debootstrap --variant=minbase bookworm "$pristine.partial" "${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
    mv "$pristine.partial" "$pristine"
fi

system=$pristine-try
server=
cleanup() {
    [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    umount "$system/dev/pts" "$system/dev" "$system/proc" 2>/dev/null || true
}
trap cleanup EXIT
rm -rf "$system"
cp -a "$pristine" "$system"
mount -t proc proc "$system/proc"
mount --bind /dev "$system/dev"
mount -t devpts devpts "$system/dev/pts"
cp /etc/resolv.conf "$system/etc/resolv.conf"
cp "$deb" "$system/tmp/"
in_system() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

echo "== apt install ./$(basename "$deb")"
in_system apt-get update -q
in_system env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./tmp/$(basename "$deb")"
in_system dpkg -s sentinex | grep -E '^(Version|Depends):'
echo "== libraries"
for program in /usr/bin/Sentinex /usr/bin/sentinex-check; do
    if in_system ldd "$program" | grep 'not found'; then
        echo "$program misses libraries" >&2
        exit 1
    fi
done

echo "== sentinex-check"
redirector=http://127.0.0.1:1/monitor/data.html expected=2
if [[ -x $root/build/demo/sentinex-demo-server ]]; then
    start_demo_server "$root/build/demo/sentinex-demo-server" 0 "$system/tmp/server.log" || true
    expected=1
fi
status=0
in_system sentinex-check /test "$redirector" || status=$?
echo "sentinex-check exited with $status (expected $expected)"
[[ $status == "$expected" ]] || exit 1
in_system ls -l /root/.local/share/sentinex

echo "== Sentinex, 15 seconds on the offscreen platform"
status=0
in_system env QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
    QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    timeout 15 Sentinex /test http://127.0.0.1:1/monitor/data.html >"$system/tmp/gui.log" 2>&1 ||
    status=$?
cat "$system/tmp/gui.log"
# timeout ends a program that was still running with 124.
[[ $status == 124 ]] || { echo "Sentinex ended early with $status" >&2; exit 1; }
if grep -qiE 'could not (find|load)|not found|cannot' "$system/tmp/gui.log"; then
    echo "Sentinex reported a missing part" >&2
    exit 1
fi
echo "The package installs and runs on a fresh Debian 12"
