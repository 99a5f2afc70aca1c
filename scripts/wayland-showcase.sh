#!/usr/bin/env bash
# Runs Sentinex against the demo feed under sway, a Wayland compositor from Debian, nested in a
# virtual X display (Xvfb), once as a native Wayland client (QT_QPA_PLATFORM=wayland) and once
# through XWayland (QT_QPA_PLATFORM=xcb), drives it with the real pointer (xdotool on the outer
# display, which sway passes on as Wayland or X11 input), and takes screenshots with grim:
#
#   build/showcase/<platform>/splash.png     the start-up splash during a slow first download
#   build/showcase/<platform>/window.png     the window after the start-up
#   build/showcase/<platform>/drag.png       in the middle of dragging the window by its surface
#   build/showcase/<platform>/resize.png     in the middle of a resize with the size grip
#   build/showcase/<platform>/resized.png    after the resize
#   build/showcase/<platform>/maximized.png  after the Maximize button
#   build/showcase/<platform>/restored.png   after the Restore button
#   build/showcase/<platform>/hidden.png     after the Minimize button: only swaybar's tray icon
#   build/showcase/<platform>/back.png       after a click on the tray icon
#
# It installs what it needs itself (sway, swaybar's tray, grim, Xwayland, Qt's Wayland plugin,
# Xvfb, xdotool). sway refuses to run as root, so as root the session runs as the user
# "sentinex-showcase", which the script creates.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${SENTINEX_BUILD_DIR:-$root/build}"
out="$build/showcase"
py=/usr/bin/python3

need=(sway grim xwayland qt6-wayland xvfb xdotool dbus python3 curl)
missing=()
for package in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target Sentinex sentinex-demo-server

user=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
    user=sentinex-showcase
    id "$user" >/dev/null 2>&1 || useradd --system --create-home "$user"
fi
as_user() { if [[ $(id -un) == "$user" ]]; then "$@"; else runuser -u "$user" -- "$@"; fi; }

rm -rf "$out"
mkdir -p "$out"
chmod 0777 "$out"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# The outer display that sway draws into and takes its input from.
display=99
while [[ -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1200x760x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The demo feed, and a redirector in front of it that answers after five seconds, so that the
# splash stays long enough to be seen.
"$build/demo/sentinex-demo-server" 0 >"$out/demo-server.log" 2>&1 &
pids+=($!)
redirector=
for _ in $(seq 100); do
    redirector=$(sed -n 's/^Redirector: //p' "$out/demo-server.log")
    [[ -n $redirector ]] && break
    sleep 0.1
done
[[ -n $redirector ]] || { echo "The demo server did not start" >&2; exit 1; }
contents=$(curl -fsS "$redirector" | sed -n 's/.*ContentsPage=\([^<]*\).*/\1/p')
"$py" - "$contents" >"$out/slow-redirector.log" 2>&1 <<'PYTHON' &
import http.server, sys, time
page = ("<html><body>ContentsPage=%s</body></html>" % sys.argv[1]).encode()
class Slow(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        time.sleep(5)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)
server = http.server.HTTPServer(("127.0.0.1", 0), Slow)
print("http://127.0.0.1:%d/monitor/data.html" % server.server_port, flush=True)
server.serve_forever()
PYTHON
pids+=($!)
slow=
for _ in $(seq 50); do
    slow=$(head -n1 "$out/slow-redirector.log" 2>/dev/null || true)
    [[ $slow == http* ]] && break
    sleep 0.1
done

cat >"$out/sway.config" <<'SWAY'
output * resolution 1200x760 bg #336699 solid_color
xwayland enable
# A dialog-like window of its own size, as a user of a tiling compositor would float it.
for_window [app_id="Sentinex"] floating enable
for_window [class="Sentinex"] floating enable
bar {
    position top
    status_command while date +%H:%M; do sleep 60; done
    tray_output *
}
SWAY

# The window's rectangle on the output: x y width height.
window_rect() {
    as_user env SWAYSOCK="$SWAYSOCK" swaymsg -t get_tree | "$py" -c '
import json, sys
def find(node):
    if node.get("app_id") == "Sentinex" or (node.get("window_properties") or {}).get("class") == "Sentinex":
        if node.get("visible", True) and node["rect"]["width"] > 400:
            return node["rect"]
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found:
            return found
tree = find(json.load(sys.stdin))
print("%d %d %d %d" % (tree["x"], tree["y"], tree["width"], tree["height"]) if tree else "")'
}
wait_rect() {
    local rect=
    for _ in $(seq 100); do
        rect=$(window_rect)
        [[ -n $rect && $rect != "$1" ]] && { echo "$rect"; return; }
        sleep 0.1
    done
    echo "${rect:-0 0 0 0}"
}
shot() { sleep 0.6; as_user env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$WAYLAND_NAME" grim "$dir/$1"; }
click() { xdotool mousemove --sync "$1" "$2"; sleep 0.2; xdotool click 1; }
# Presses at ($1, $2), moves by ($3, $4) in steps, takes screenshot $5 before releasing.
drag() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5; do
        xdotool mousemove --sync $(($1 + $3 * step / 5)) $(($2 + $4 * step / 5))
        sleep 0.1
    done
    shot "$5"
    xdotool mouseup 1
}

for platform in wayland xcb; do
    dir="$out/$platform"
    runtime="$out/$platform/runtime"
    work="$out/$platform/work"
    mkdir -p "$dir" "$runtime" "$work"
    cp "$root/res/SnxWelcome.html" "$work/"
    chown -R "$user" "$dir"
    chmod 0700 "$runtime"
    # sway takes an inherited SWAYSOCK as the place for its own socket.
    unset SWAYSOCK
    as_user env XDG_RUNTIME_DIR="$runtime" HOME="$work" WLR_BACKENDS=x11 WLR_RENDERER=pixman \
        dbus-run-session -- sway -c "$out/sway.config" >"$dir/sway.log" 2>&1 &
    sway=$!
    pids+=($sway)
    SWAYSOCK=
    for _ in $(seq 300); do
        SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)
        [[ -n $SWAYSOCK ]] && break
        sleep 0.1
    done
    [[ -n $SWAYSOCK ]] || { echo "sway did not start:" >&2; cat "$dir/sway.log" >&2; exit 1; }
    WAYLAND_NAME=$(cd "$runtime" && ls wayland-* | grep -v lock | head -n1)
    export SWAYSOCK
    echo "== sway, QT_QPA_PLATFORM=$platform"

    as_user env SWAYSOCK="$SWAYSOCK" swaymsg exec "cd '$work' && HOME='$work' \
        XDG_CONFIG_HOME='$work/.config' QT_QPA_PLATFORM=$platform \
        QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu '$build/ui/Sentinex' /test '$slow' \
        >'$dir/sentinex.log' 2>&1" >/dev/null
    sleep 3
    shot splash.png
    sleep 4
    read -r x y w h <<<"$(wait_rect "")"
    shot window.png

    drag $((x + 300)) $((y + 40)) 100 60 drag.png
    read -r x y w h <<<"$(wait_rect "$x $y $w $h")"
    drag $((x + w - 8)) $((y + h - 8)) 120 50 resize.png
    read -r x y w h <<<"$(wait_rect "$x $y $w $h")"
    shot resized.png

    # The window buttons, 22 pixels wide, keep to the right edge of the header band.
    click $((x + w - 3 * 22 + 2 + 11)) $((y + 19))
    read -r mx my mw mh <<<"$(wait_rect "$x $y $w $h")"
    shot maximized.png
    click $((mx + mw - 3 * 22 + 2 + 11)) $((my + 19))
    read -r x y w h <<<"$(wait_rect "$mx $my $mw $mh")"
    shot restored.png

    click $((x + w - 4 * 22 + 11)) $((y + 19))
    shot hidden.png
    # swaybar's tray: the icon at the right end of the bar.
    click 1188 11
    shot back.png
    echo "window $x,$y ${w}x$h; maximised $mx,$my ${mw}x$mh"

    as_user env SWAYSOCK="$SWAYSOCK" swaymsg exit >/dev/null 2>&1 || true
    for _ in $(seq 50); do kill -0 "$sway" 2>/dev/null || break; sleep 0.1; done
done
echo "Screenshots in $out/wayland and $out/xcb"
