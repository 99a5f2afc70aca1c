# Sourced by the scripts that serve the demo feed.
#
# start_demo_server PROGRAM PORT LOG starts the demo feed server PROGRAM on 127.0.0.1:PORT (0 for
# any free port) with its output in LOG, and waits up to ten seconds for the feed's address. It
# sets `server` to the server's process id and `redirector` to the address, and fails, with
# `redirector` empty, when the server did not start.
start_demo_server() {
    local program=$1 port=$2 log=$3
    # The log exists before the loop reads it: the shell that starts the server may not have
    # opened it yet, and a failed read would end a script under set -e.
    : >"$log"
    "$program" "$port" >"$log" 2>&1 &
    server=$!
    redirector=
    for _ in $(seq 100); do
        redirector=$(sed -n 's/^Redirector: //p' "$log")
        [[ -n $redirector ]] && return 0
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
