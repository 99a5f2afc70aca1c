#!/usr/bin/env bash
# Installs what is missing, builds, serves the demo advisory feed on 127.0.0.1 and runs
# Sentinex against it in a working directory of its own (build/demo-run). The server stops when
# Sentinex ends. Without a display it runs one refresh with sentinex-check instead and prints
# the tree.
#
# The demo keeps everything it writes under build/demo-run: the tree file, the message page and
# its own settings (build/demo-run/config), never the user's ~/.config. It serves on a fixed
# port, so that a second run finds its read marks and its settings as the first one left them.
#
# Environment:
#   SENTINEX_DEMO_PORT      the port to serve the feed on (default 8642)
#   SENTINEX_BUILD_DIR      the build folder (default build/ beside this script's folder)
#   SENTINEX_DEMO_DIR       the demo's own folder (default demo-run/ in the build folder)
#   SENTINEX_DEMO_NO_BUILD  1: run what is built, without installing packages or building
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/demo-server.sh"
build="${SENTINEX_BUILD_DIR:-$root/build}"
port="${SENTINEX_DEMO_PORT:-8642}"
work="${SENTINEX_DEMO_DIR:-$build/demo-run}"

if [[ ${SENTINEX_DEMO_NO_BUILD:-0} != 1 ]]; then
    "$root/scripts/install-deps.sh"
    mkdir -p "$work"
    # The configure step's list of optional packages it did not find is no news to a newcomer;
    # it is shown only when configuring fails.
    echo "Configuring (the log is in $work/configure.log) ..."
    if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        >"$work/configure.log" 2>&1; then
        cat "$work/configure.log" >&2
        exit 1
    fi
    echo "Building ..."
    cmake --build "$build" --parallel "$(nproc)" --target Sentinex sentinex-demo-server \
        sentinex-check
fi

mkdir -p "$work"
cp "$root/res/SnxWelcome.html" "$work/"
# Settings, browser data and caches of the demo stay in its folder.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

log="$work/demo-server.log"
server=
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
if ! start_demo_server "$build/demo/sentinex-demo-server" "$port" "$log"; then
    if grep -q 'could not bind' "$log"; then
        echo "Port $port on 127.0.0.1 is taken, perhaps by a demo that is still running." >&2
        echo "End that one, or choose another port:" >&2
        echo "    SENTINEX_DEMO_PORT=$((port + 1)) $0" >&2
    else
        echo "The demo server did not start:" >&2
        cat "$log" >&2
    fi
    exit 1
fi
echo "Demo feed served at $redirector"
echo "Settings, tree and pages of the demo: $work"

cd "$work"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running sentinex-check once"
    echo "against the demo feed instead of the window."
    status=0
    "$build/cli/sentinex-check" /test "$redirector" | tee "$work/check-tree.txt" || status=$?
    case $status in
    0) echo "No alert pending." ;;
    1)
        # The feed announces a version newer than this build; its notice is an alert item.
        alerts=$(grep -c '\[alert\]$' "$work/check-tree.txt" || true)
        notice=$(grep -m1 '^[^ ].* is available \[alert\]$' "$work/check-tree.txt" || true)
        if [[ $alerts == 1 && -n $notice ]]; then
            echo "An alert is pending: it is the demo's version notice, \"${notice% \[alert\]}\"."
            echo "The demo feed announces a newer version of Sentinex than this build, and the"
            echo "notice counts as an alert until it is read in the window. No advisory matched"
            echo "an alert keyword; the window's Settings take the keywords you care about."
        else
            echo "An alert is pending: $alerts items are marked [alert] above."
        fi
        ;;
    *) exit "$status" ;;
    esac
    exit 0
fi
# Chromium's sandbox refuses to run as root.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
fi
# The browser engine reports its graphics set-up at start; that report, and the notes that the
# sandbox is off (as root) and that no runtime folder is set, are left out. Everything else
# the program prints, errors included, still shows.
export QT_LOGGING_RULES="qt.webenginecontext.info=false${QT_LOGGING_RULES:+;$QT_LOGGING_RULES}"
noise='^(Sandboxing disabled by user\.|QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to .*)$'
# Sentinex's error stream goes through the filter, its output straight to the terminal.
exec 3>&1
set +e
"$build/ui/Sentinex" /test "$redirector" 2>&1 >&3 3>&- | grep -v -E "$noise" >&2
status=${PIPESTATUS[0]}
set -e
exit "$status"
