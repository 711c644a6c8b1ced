#!/bin/sh
# Second starts of a logged-in sandbox, as a user starts the program: a piped
# session logs the demo user in and quits, then the program starts again in
# that sandbox STARTS times (20 unless given), each session quitting at once.
# A start that does not end within its bound fails with the stacks of its
# threads. Then two starts that wait past the launch advert to the mine tab:
# the user is still logged in, and is logged out once the time the app left
# (as the last run stored it) is made 601 s old. The returning user's pop-over
# advert shows at the first of them only: the stand-in keeps its address, so
# the same picture comes again, and each is shown once.
# usage: second-start.sh HARVEST DIR [STARTS]
harvest=$1 dir=$2 starts=${3:-20}
. "$(dirname "$0")/bounded.sh"
rm -rf "$dir" && mkdir -p "$dir" || exit 2
fail() {
    echo "second-start: $*"
    exit 1
}
sandbox=$dir/sandbox
printf '%s' "$first_start" >"$dir/login.in"
printf '%s\n' 'tab 3' 'tap-at 187 300' 'tap "登录/注册"' 'type "#1" "harvest"' 'type "#2" "abc123456"' \
    'tap "登录"' 'tap "跳过"' 'expect "56,789.12"' 'quit' >>"$dir/login.in"
bounded 300 "$dir/login.out" "$dir/login.in" "$harvest" --sandbox "$sandbox"
status=$?
[ $status -eq 0 ] || { cat "$dir/login.out"; fail "the login session exited with $status"; }
grep -q '^failed: ' "$dir/login.out" && { cat "$dir/login.out"; fail "the login session failed"; }
printf 'quit\n' >"$dir/start.in"
i=1
while [ $i -le "$starts" ]; do
    out=$dir/start-$i.out
    bounded 120 "$out" "$dir/start.in" "$harvest" --sandbox "$sandbox"
    status=$?
    if [ $status -ne 0 ]; then
        cat "$out"
        fail "start $i of $starts exited with $status"
    fi
    grep -q 'QVMTabBarController' "$out" || { cat "$out"; fail "start $i printed no screen"; }
    i=$((i + 1))
done
# run NAME EXPECTED [POPOVER]: a start that waits past the launch advert, closes
# the pop-over, which must show when POPOVER is given and must not otherwise,
# and shows the mine tab, which must show EXPECTED.
run() {
    printf '%s\n' 'wait 8' 'tap-image "ad_close"' 'tab 3' "expect \"$2\"" 'quit' >"$dir/$1.in"
    bounded 120 "$dir/$1.out" "$dir/$1.in" "$harvest" --sandbox "$sandbox"
    status=$?
    [ $status -eq 0 ] || { cat "$dir/$1.out"; fail "$1: exited with $status"; }
    failures=$(grep '^failed: ' "$dir/$1.out")
    if [ -n "$3" ]; then
        [ -z "$failures" ] || { cat "$dir/$1.out"; fail "$1: a command failed"; }
    else
        [ "$failures" = 'failed: no visible view shows the image "ad_close"' ] ||
            { cat "$dir/$1.out"; fail "$1: the pop-over showed again, or another command failed"; }
    fi
    return 0
}
run continued "56,789.12" popover
# Left 601 s ago, as the preferences tell it: the clock is not waited for.
prefs=$(grep -l '"enterBackGround"' "$sandbox"/Library/Preferences/*.json) || fail "no \"enterBackGround\" stored"
left=$(($(date +%s) - 601))
sed -i "s/\"enterBackGround\": *\"[0-9.]*\"/\"enterBackGround\":\"$left.000000\"/" "$prefs"
grep -q "\"enterBackGround\":\"$left.000000\"" "$prefs" || { cat "$prefs"; fail "the stored time was not rewritten"; }
run idle "登录/注册"
exit 0
