# Sourced by the scripts that draw the window without a screen (the window tests, the gallery, the window
# bench): a private Xvfb server on a free display.
#
#   start_xvfb WxHxDEPTH LOGFILE   starts it and sets `display` (its number) and `xvfb_pid`; on failure it
#                                  prints the server's log on standard error and returns 1
#   stop_xvfb                      ends it; safe to call twice (scripts call it from their EXIT trap)
#
# -displayfd hands back the display the server took, so parallel runs never race for one.

start_xvfb() {
    local screen="$1" log="$2" fifo
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$fifo" 2>"$log" &
    xvfb_pid=$!
    display=""
    read -r -t 20 display <"$fifo" || true
    rm -f "$fifo"
    if [[ -z "$display" ]]; then
        echo "Xvfb did not start:" >&2
        cat "$log" >&2
        return 1
    fi
}

stop_xvfb() {
    [[ -n "${xvfb_pid:-}" ]] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}
