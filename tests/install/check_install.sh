#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: every file in its
# place, the menu entry and the AppStream data valid (when the validators are installed), the
# manual pages well formed, no path into the build tree left in the programs, and the installed
# programs working in their own folder below XDG_DATA_HOME, whatever directory they start in.
#
# Usage: check_install.sh CMAKE BUILD_DIR APP_ID WITH_UI(ON|OFF) DEMO_SERVER
set -euo pipefail
source "$(dirname "$0")/../../scripts/demo-server.sh"
cmake=$1 build=$2 app_id=$3 with_ui=$4 demo_server=$5

work=$(mktemp -d)
server=
cleanup() {
    [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; exit 1; }

# --- The files --------------------------------------------------------------------------------
expect_file() {
    [[ -f $prefix/$1 ]] || fail "not installed: $1"
}
expect_file bin/sentinex-check
expect_file share/sentinex/SnxWelcome.html
expect_file share/man/man1/sentinex-check.1.gz
expect_file share/doc/sentinex/feed-format.md
expect_file share/doc/sentinex/copyright
expect_file share/doc/sentinex/changelog.gz
library=$(find "$prefix" -name libRegvault.so -type f)
[[ $library == */sentinex/libRegvault.so ]] || fail "libRegvault.so is not in a sentinex folder: $library"
programs=(bin/sentinex-check)

if [[ $with_ui == ON ]]; then
    programs+=(bin/Sentinex)
    expect_file bin/Sentinex
    expect_file share/sentinex/Sentinex.html
    expect_file share/man/man1/Sentinex.1.gz
    expect_file "share/applications/$app_id.desktop"
    expect_file "share/metainfo/$app_id.metainfo.xml"
    # Each icon has the size its folder names: width and height stand at bytes 16 to 23 of a PNG.
    for size in 16 22 24 32 48 64 128 256; do
        icon=share/icons/hicolor/${size}x$size/apps/$app_id.png
        expect_file "$icon"
        [[ -f $prefix/$icon ]] || continue
        read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$prefix/$icon")
        width=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
        height=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
        [[ $width == "$size" && $height == "$size" ]] || fail "$icon is ${width}x$height"
    done
    grep -qx "Icon=$app_id" "$prefix/share/applications/$app_id.desktop" ||
        fail "the menu entry does not name the icon $app_id"

    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$prefix/share/applications/$app_id.desktop" ||
            fail "desktop-file-validate"
    else
        echo "desktop-file-validate is not installed: the menu entry is not validated"
    fi
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml" ||
            fail "appstreamcli validate"
    else
        echo "appstreamcli is not installed: the AppStream data is not validated"
    fi
fi

if command -v groff >/dev/null; then
    for page in "$prefix"/share/man/man1/*.1.gz; do
        warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1) || true
        [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
    done
fi

# Nothing installed may look for anything in the build tree.
for program in "${programs[@]}" "${library#"$prefix"/}"; do
    if readelf -d "$prefix/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$program keeps a library path into the build tree"
    fi
done

# --- The installed check works in its own folder ------------------------------------------------
start_demo_server "$demo_server" 0 "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }

mkdir -p "$work/home" "$work/started-here"
run_check() {
    (cd "$work/started-here" &&
        env "$@" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
            PULSE_SERVER="unix:$work/no-sound" \
            "$prefix/bin/sentinex-check" /test "$redirector" >"$work/check.out" 2>"$work/check.err")
}
status=0
run_check XDG_DATA_HOME="$work/data" || status=$?
# The demo feed announces a newer version: its notice is an alert.
[[ $status == 1 ]] || fail "sentinex-check exited with $status: $(cat "$work/check.err")"
[[ -s $work/data/sentinex/Sentinex.dat ]] || fail "no tree file in \$XDG_DATA_HOME/sentinex"
[[ $(stat -c %a "$work/data/sentinex") == 700 ]] || fail "\$XDG_DATA_HOME/sentinex is not private"
[[ -z $(ls -A "$work/started-here") ]] || fail "files left where the check started: $(ls -A "$work/started-here")"
grep -q '^Saved \[read\]$' "$work/check.out" || fail "the tree was not printed: $(cat "$work/check.out")"

status=0
run_check -u XDG_DATA_HOME || status=$?
[[ $status == 1 ]] || fail "sentinex-check without XDG_DATA_HOME exited with $status"
[[ -s $work/home/.local/share/sentinex/Sentinex.dat ]] || fail "no tree file in ~/.local/share/sentinex"

if ((failures)); then
    echo "$failures check(s) of the installed tree failed" >&2
    exit 1
fi
echo "The installed tree in $prefix is complete"
