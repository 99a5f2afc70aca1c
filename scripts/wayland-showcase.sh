#!/usr/bin/env bash
# Usage: scripts/wayland-showcase.sh [sway|weston|mutter|all]   (all by default)
#
# Runs Sentinex against the demo feed under Wayland compositors from Debian, each nested in one
# virtual X display (Xvfb): once as a native Wayland client (QT_QPA_PLATFORM=wayland) and once
# through the compositor's XWayland (QT_QPA_PLATFORM=xcb). It drives the program with the real
# pointer and keyboard (xdotool on the outer display, which the compositor passes on as Wayland
# or X11 input) and photographs the outer display (ImageMagick's import), which shows whatever
# the nested compositor draws, its pointer included:
#
#   sway 1.7    WLR_BACKENDS=x11, pixman renderer; floats the window; swaybar holds the tray.
#   weston 10   its X11 back-end (--backend=x11-backend.so, --xwayland for XWayland); no tray.
#   mutter 43   --nested --wayland, the output sized by MUTTER_DEBUG_DUMMY_MODE_SPECS; no tray.
#
# For each compositor and platform, in build/showcase/<compositor>/<platform>/:
#
#   splash.png     the start-up splash during a slow first download
#   window.png     the window after the start-up
#   drag.png       in the middle of dragging the window by its surface
#   resize.png     in the middle of a resize with the size grip
#   resized.png    after the resize
#   splitter.png   in the middle of dragging the splitter bar between the tree and the content
#   maximized.png  after the Maximize button
#   restored.png   after the Restore button
#   hidden.png     after the Minimize button: in swaybar's tray; minimised under weston and
#                  mutter, which have no tray (weston's XWayland cannot minimise: it stays shown)
#   back.png       after a click on swaybar's tray icon; after the compositor's window switcher
#                  (weston: Super+Tab, mutter: Alt+Tab), the way back without a tray
#
# and steps.log with the window's rectangle after each step, found on the screenshots by the
# colour of its frame. It installs what it needs itself, beyond scripts/packages.txt (which the
# build and the tests need): the compositors named (sway, weston, mutter), xwayland, qt6-wayland,
# xvfb, xdotool, imagemagick, dbus, python3 and curl. The showcase is no part of the tests, so
# these stay out of scripts/packages.txt: mutter alone brings much of GNOME. sway refuses to run
# as root, so as root every session runs as the user "sentinex-showcase", which the script creates.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/demo-server.sh"
build="${SENTINEX_BUILD_DIR:-$root/build}"
out="$build/showcase"

case "${1:-all}" in
    sway | weston | mutter) compositors=("$1") ;;
    all) compositors=(sway weston mutter) ;;
    *)
        echo "Usage: $0 [sway|weston|mutter|all]" >&2
        exit 2
        ;;
esac

need=(xwayland qt6-wayland xvfb xdotool imagemagick dbus python3 curl "${compositors[@]}")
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

# Only the screenshots of the compositors shown now make way.
for compositor in "${compositors[@]}"; do rm -rf "${out:?}/$compositor"; done
mkdir -p "$out"
chmod 0777 "$out"
pids=()
compositor_pid=
stop_compositor() {
    [[ -n $compositor_pid ]] || return 0
    kill "$compositor_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$compositor_pid" 2>/dev/null || break; sleep 0.1; done
    compositor_pid=
}
cleanup() {
    stop_compositor
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# The outer display that the compositors draw into, at its top-left, and take their input
# from. It is larger than their outputs, so that the pointer can leave them and enter again:
# weston's X11 back-end takes only the moves of the pointer from X11, and learns where it is
# when it enters.
display=99
while [[ -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The demo feed, and a redirector in front of it that answers after five seconds, so that the
# splash stays long enough to be seen.
started=0
start_demo_server "$build/demo/sentinex-demo-server" 0 "$out/demo-server.log" || started=$?
pids+=("$server")
[[ $started == 0 ]] || { echo "The demo server did not start" >&2; exit 1; }
contents=$(curl -fsS "$redirector" | sed -n 's/.*ContentsPage=\([^<]*\).*/\1/p')
python3 - "$contents" >"$out/slow-redirector.log" 2>&1 <<'PYTHON' &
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
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Slow)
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

# Each compositor runs on a session bus of its own, under this wrapper, which records the
# compositor's process id and the bus for the program.
cat >"$out/session.sh" <<'SESSION'
#!/bin/sh
dir=$1
shift
echo "$DBUS_SESSION_BUS_ADDRESS" >"$dir/bus"
echo $$ >"$dir/compositor.pid"
exec "$@"
SESSION
chmod 0755 "$out/session.sh"

# The native window's application id is the name of the desktop entry.
app_id=$(sed -n 's/^set(SENTINEX_APP_ID \(.*\))$/\1/p' "$root/CMakeLists.txt")
cat >"$out/sway.config" <<SWAY
output * resolution 1200x760 bg #336699 solid_color
xwayland enable
# A dialog-like window of its own size, as a user of a tiling compositor would float it.
for_window [app_id="$app_id"] floating enable
for_window [class="Sentinex"] floating enable
bar {
    position top
    status_command while date +%H:%M; do sleep 60; done
    tray_output *
}
SWAY

# Starts compositor $1 for platform $2 in $dir; sets compositor_pid, wayland (the socket's name),
# xdisplay and xauthority (XWayland's display and its key, for an X11 client).
start_compositor() {
    local session=("$out/session.sh" "$dir") log="$dir/$1.log"
    wayland=showcase-wayland
    xdisplay=
    xauthority=
    case $1 in
        sway)
            # sway takes an inherited SWAYSOCK as the place for its own socket.
            as_user env -u SWAYSOCK XDG_RUNTIME_DIR="$runtime" HOME="$work" WLR_BACKENDS=x11 \
                WLR_RENDERER=pixman WAYLAND_DISPLAY= dbus-run-session -- "${session[@]}" \
                sway -c "$out/sway.config" >"$log" 2>&1 &
            ;;
        weston)
            as_user env XDG_RUNTIME_DIR="$runtime" HOME="$work" dbus-run-session -- \
                "${session[@]}" weston --backend=x11-backend.so --width=1200 --height=760 \
                --socket="$wayland" --idle-time=0 $([[ $2 == xcb ]] && echo --xwayland) \
                >"$log" 2>&1 &
            ;;
        mutter)
            as_user env XDG_RUNTIME_DIR="$runtime" HOME="$work" \
                MUTTER_DEBUG_DUMMY_MODE_SPECS=1200x760 dbus-run-session -- "${session[@]}" \
                mutter --nested --wayland --wayland-display="$wayland" \
                $([[ $2 == wayland ]] && echo --no-x11) >"$log" 2>&1 &
            ;;
    esac
    for _ in $(seq 300); do
        # sway names its socket itself, and answers on its IPC socket once it is ready.
        [[ $1 == sway ]] && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 &&
            wayland=$(cd "$runtime" && ls wayland-* | grep -v lock | head -n1)
        [[ -s $dir/compositor.pid && -S $runtime/$wayland ]] && break
        sleep 0.1
    done
    compositor_pid=$(cat "$dir/compositor.pid" 2>/dev/null || true)
    [[ -n $compositor_pid && -S $runtime/$wayland ]] ||
        { echo "$1 did not start:" >&2; cat "$log" >&2; exit 1; }
    if [[ $2 == xcb && $1 != sway ]]; then
        for _ in $(seq 100); do
            xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p;
                s/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log")
            [[ -n $xdisplay ]] && break
            sleep 0.1
        done
        xauthority=$(ls "$runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1 || true)
    fi
}

# Starts the program on the compositor, against the slow redirector.
start_program() {
    local environment=(HOME="$work" XDG_CONFIG_HOME="$work/.config" QT_QPA_PLATFORM="$platform"
        QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu)
    if [[ $1 == sway ]]; then
        # Started by sway, the program gets XWayland's display and the tray's bus from it.
        as_user env SWAYSOCK="$(ls "$runtime"/sway-ipc.*.sock)" swaymsg exec "cd '$work' && \
            ${environment[*]} '$build/ui/Sentinex' /test '$slow' >'$dir/sentinex.log' 2>&1" \
            >/dev/null
        return
    fi
    environment+=(XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS="$(cat "$dir/bus")")
    if [[ $platform == wayland ]]; then
        environment+=(WAYLAND_DISPLAY="$wayland")
    else
        environment+=(DISPLAY="$xdisplay" XAUTHORITY="$xauthority")
    fi
    (cd "$work" && as_user env -u DISPLAY "${environment[@]}" "$build/ui/Sentinex" /test "$slow" \
        >"$dir/sentinex.log" 2>&1 &)
}

# The window's rectangle in screenshot $1, "x y width height", found by the dark blue of its
# frame; empty where no window shows. $2 and $3 are the least width and height that count (the
# main window's by default; the splash is smaller).
rect_in() {
    local found
    found=$(convert "$1" -fill black +opaque 'rgb(0,0,128)' -format '%@' info: 2>/dev/null)
    [[ $found =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
    ((BASH_REMATCH[1] > ${2:-300} && BASH_REMATCH[2] > ${3:-200})) || return 0
    echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
window_rect() {
    capture "$dir/now.ppm"
    rect_in "$dir/now.ppm"
}
# Waits until the window's rectangle differs from $1 and stays so for a moment (a window
# manager may move a window before it resizes it), and prints it.
wait_rect() {
    local rect= last=
    for _ in $(seq 30); do
        rect=$(window_rect)
        [[ -n $rect && $rect != "$1" && $rect == "$last" ]] && break
        last=$rect
        sleep 0.2
    done
    echo "${rect:-0 0 0 0}"
}
stored_minimized() { grep -h '"Minimized"' -r "$work/.config" 2>/dev/null || true; }
note() { echo "$*" | tee -a "$dir/steps.log"; }
# The compositor's output on the outer display.
capture() { import -window root -crop 1200x760+0+0 +repage "$1"; }
shot() { sleep 0.6; capture "$dir/$1"; }
# Moves the pointer to ($1, $2) from outside the compositor's output.
point() { xdotool mousemove --sync 1250 790 sleep 0.1 mousemove --sync "$1" "$2"; }
click() { point "$1" "$2"; sleep 0.2; xdotool click 1; }
# Presses at ($1, $2), moves by ($3, $4) in steps, takes screenshot $5 before releasing.
drag() {
    point "$1" "$2"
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
# The way back to a minimised window where there is no tray: the compositor's window switcher.
switch_back() {
    case $1 in
        sway) click 1188 11 ;;  # swaybar's tray: the icon at the right end of the bar
        weston) xdotool keydown super key Tab sleep 0.3 keyup super ;;
        mutter) xdotool key alt+Tab ;;
    esac
}

# The steps on compositor $1, each with its screenshot. Ends early where the window is lost.
showcase() {
    local x y w h mx my mw mh
    start_program "$1"
    # The splash shows from the start until the window comes up during the slow first download
    # (after a second): the first of the screenshots taken meanwhile that shows anything of the
    # program shows it. They are looked at afterwards, as that takes a while for each.
    local frame
    SECONDS=0
    # Numbered from 1000, so that the names sort as the frames were taken.
    for ((frame = 1000; SECONDS < 14; frame++)); do capture "$dir/frame$frame.ppm"; done
    for frame in "$dir"/frame*.ppm; do
        [[ -n $(rect_in "$frame" 100 40) ]] && { convert "$frame" "$dir/splash.png"; break; }
    done
    rm -f "$dir"/frame*.ppm
    read -r x y w h <<<"$(wait_rect "")"
    note "window    $x,$y ${w}x$h"
    shot window.png
    ((w > 0)) || return 0

    # To (100, 60), or further on where the compositor placed it near there, so that the resize
    # that follows keeps within the screen.
    local dx=$((100 - x)) dy=$((60 - y))
    ((dx * dx + dy * dy < 60 * 60)) && dx=$((dx + 100)) dy=$((dy + 50))
    drag $((x + 300)) $((y + 40)) $dx $dy drag.png
    read -r x y w h <<<"$(wait_rect "$x $y $w $h")"
    note "dragged   $x,$y ${w}x$h  (by $dx,$dy)"
    ((w > 0)) || return 0
    drag $((x + w - 8)) $((y + h - 8)) 120 50 resize.png
    read -r x y w h <<<"$(wait_rect "$x $y $w $h")"
    note "resized   $x,$y ${w}x$h  (by 120,50)"
    shot resized.png
    ((w > 0)) || return 0

    # The vertical bar runs 239 pixels from the window's left edge, below the header band.
    drag $((x + 240)) $((y + 200)) 80 0 splitter.png

    # The window buttons, 22 pixels wide, keep to the right edge of the header band.
    click $((x + w - 3 * 22 + 2 + 11)) $((y + 19))
    read -r mx my mw mh <<<"$(wait_rect "$x $y $w $h")"
    note "maximised $mx,$my ${mw}x$mh"
    shot maximized.png
    ((mw > 0)) || return 0
    click $((mx + mw - 3 * 22 + 2 + 11)) $((my + 19))
    read -r x y w h <<<"$(wait_rect "$mx $my $mw $mh")"
    note "restored  $x,$y ${w}x$h"
    shot restored.png
    ((w > 0)) || return 0

    click $((x + w - 4 * 22 + 11)) $((y + 19))
    sleep 0.5
    note "minimised: window at '$(window_rect)'; stored: $(stored_minimized)"
    shot hidden.png
    switch_back "$1"
    read -r x y w h <<<"$(wait_rect "")"
    note "back      $x,$y ${w}x$h"
    shot back.png
}

for compositor in "${compositors[@]}"; do
    for platform in wayland xcb; do
        dir="$out/$compositor/$platform"
        runtime="$dir/runtime"
        work="$dir/work"
        mkdir -p "$dir" "$runtime" "$work"
        cp "$root/res/SnxWelcome.html" "$work/"
        chown -R "$user" "$dir"
        chmod 0700 "$runtime"
        echo "== $compositor, QT_QPA_PLATFORM=$platform"
        start_compositor "$compositor" "$platform"
        sleep 2
        point 600 400
        showcase "$compositor"
        note "stored: $(stored_minimized)"
        stop_compositor
    done
done
echo "Screenshots in $out/<compositor>/<platform>"
