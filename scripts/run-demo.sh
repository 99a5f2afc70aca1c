#!/usr/bin/env bash
# Installs what is missing, builds, serves the demo advisory feed on 127.0.0.1 and runs
# Sentinex against it in a working directory of its own (build/demo-run). The server stops when
# Sentinex ends. Without a display it runs one refresh with sentinex-check instead and prints
# the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="${SENTINEX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target Sentinex sentinex-demo-server sentinex-check

work="$build/demo-run"
mkdir -p "$work"
cp "$root/res/SnxWelcome.html" "$work/"

log="$work/demo-server.log"
"$build/demo/sentinex-demo-server" 0 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
redirector=
for _ in $(seq 100); do
    redirector=$(sed -n 's/^Redirector: //p' "$log")
    [[ -n $redirector ]] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [[ -z $redirector ]]; then
    echo "The demo server did not start:" >&2
    cat "$log" >&2
    exit 1
fi
echo "Demo feed served at $redirector"

cd "$work"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running sentinex-check once"
    echo "against the demo feed instead of the window."
    status=0
    "$build/cli/sentinex-check" /test "$redirector" || status=$?
    case $status in
    0) echo "No alert pending." ;;
    1) echo "An alert is pending." ;;
    *) exit "$status" ;;
    esac
    exit 0
fi
# Chromium's sandbox refuses to run as root.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
fi
"$build/ui/Sentinex" /test "$redirector"
