#!/bin/sh
# Piped sessions without "quit": the end of the input ends each by itself,
# with status 0, whatever the program does when it comes (all of the input
# is there from the start, so it ends while the last command runs): a wait
# on the real clock, a settle on a tab's requests, a page loading.
# usage: input-end.sh HARVEST DIR
harvest=$1 dir=$2
. "$(dirname "$0")/bounded.sh"
rm -rf "$dir" && mkdir -p "$dir" || exit 2
fail() {
    echo "input-end: $*"
    exit 1
}
printf 'wait 2\n' >"$dir/wait.in"
printf '%stab 3\n' "$first_start" >"$dir/settle.in"
printf '%stab 3\ntap-at 187 300\ntap "登录/注册"\ntap "快速注册"\ntap "注册即表示同意《注册协议》"\n' "$first_start" >"$dir/page.in"
for session in wait settle page; do
    bounded 120 "$dir/$session.out" "$dir/$session.in" "$harvest" --sandbox "$dir/$session"
    status=$?
    if [ $status -ne 0 ]; then
        cat "$dir/$session.out"
        fail "$session: harvest exited with $status"
    fi
    grep -q '^failed: ' "$dir/$session.out" && { cat "$dir/$session.out"; fail "$session: a command failed"; }
done
grep -q 'QVMHTMLViewController' "$dir/page.out" || { cat "$dir/page.out"; fail "page: the agreement page did not show"; }
exit 0
