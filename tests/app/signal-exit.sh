#!/bin/sh
# Signals to the program while one of its page processes is stopped, sent as
# a user sends them (the program started with the signals' default actions,
# as an interactive shell starts it, in a process group of its own): SIGTERM,
# SIGINT (to the program, and to its whole group as Ctrl+C does) and SIGHUP
# end it the way "quit" does: the page process ends and the way out stores
# the time it left. After SIGKILL, which nothing can catch, the next start in
# the same sandbox ends the page process the killed run left.
# usage: signal-exit.sh HARVEST DIR
harvest=$1 dir=$2
. "$(dirname "$0")/bounded.sh"
rm -rf "$dir" && mkdir -p "$dir" || exit 2
fail() {
    echo "signal-exit: $*"
    [ -n "${out:-}" ] && [ -f "$out" ] && tail -n 40 "$out"
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "${page:-}" ] && kill -KILL "$page" 2>/dev/null
    exit 1
}
# within SECONDS COMMAND...: waits until the command holds; false when it
# still does not after SECONDS (a bound that turns a hang into a failure).
within() {
    w_end=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -ge "$w_end" ] && return 1
        sleep 0.2
    done
}
state() { cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null; }
ended() { s=$(state "$1") && [ -n "$s" ] && [ "$s" != Z ] && return 1; return 0; }
shows_page() { grep -q 'QVMHTMLViewController' "$out"; }
has_page_process() { page=$(pgrep -P "$pid" -x WebKitWebProces | head -n 1) && [ -n "$page" ]; }

# The registration agreement, an H5 page, from a first start.
printf '%stab 3\ntap-at 187 300\ntap "登录/注册"\ntap "快速注册"\ntap "注册即表示同意《注册协议》"\n' \
    "$first_start" >"$dir/page.in"

for how in TERM INT INT-group HUP KILL; do
    sandbox=$dir/$how out=$dir/$how.out fifo=$dir/$how.in
    mkfifo "$fifo" || exit 2
    env --default-signal=TERM,INT,HUP setsid "$harvest" --sandbox "$sandbox" <"$fifo" >"$out" 2>&1 &
    pid=$!
    exec 3>"$fifo"
    cat "$dir/page.in" >&3
    within 300 shows_page || fail "$how: the page did not show"
    within 60 has_page_process || fail "$how: no page process"
    kill -STOP "$page"
    case $how in
    INT-group) kill -INT "-$pid" ;;
    *) kill "-$how" "$pid" ;;
    esac
    within 120 ended "$pid" || fail "$how: the program did not end"
    wait "$pid"
    status=$?
    exec 3>&-
    case $how in
    TERM) number=15 ;; INT*) number=2 ;; HUP) number=1 ;; KILL) number=9 ;;
    esac
    [ $status -eq $((128 + number)) ] || fail "$how: the program exited with $status"
    if [ "$how" = KILL ]; then
        [ "$(state "$page")" = T ] || fail "KILL: the stopped page process did not outlive the program"
        printf 'quit\n' >"$dir/quit.in"
        bounded 120 "$dir/again.out" "$dir/quit.in" "$harvest" --sandbox "$sandbox"
        status=$?
        [ $status -eq 0 ] || { cat "$dir/again.out"; fail "KILL: the next start exited with $status"; }
        within 30 ended "$page" || fail "KILL: the next start left the page process $page ($(state "$page"))"
    else
        within 30 ended "$page" || fail "$how: the page process $page is left ($(state "$page"))"
        grep -q '"enterBackGround"' "$sandbox"/Library/Preferences/*.json ||
            fail "$how: the way out did not run (no \"enterBackGround\" stored)"
    fi
    page=
done
exit 0
