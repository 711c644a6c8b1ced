#!/bin/sh
# An interactive session driven through a pipe: the system log goes to the
# sandbox's Logs/harvest.log and none of it to stderr; with --log it reaches
# stderr as well. The commands settle on the replies, so their debug lines
# are written when the session quits.
# usage: log-to-file.sh HARVEST DIR
harvest=$1 dir=$2
rm -rf "$dir" && mkdir -p "$dir" || exit 2
commands='swipe left
swipe left
swipe left
tap-image "guide_4"
wait 1
quit
'
fail() { echo "log-to-file: $*"; exit 1; }
for mode in quiet loud; do
    opt=
    [ $mode = loud ] && opt=--log
    printf '%s' "$commands" | HARVEST_LOG= "$harvest" --sandbox "$dir/$mode" $opt >"$dir/$mode.out" 2>"$dir/$mode.err" ||
        fail "$mode: harvest exited with $?"
    log="$dir/$mode/Logs/harvest.log"
    grep -q "harvest: log $log" "$dir/$mode.out" || fail "$mode: the start does not name $log"
    grep -q 'logWithSuccessResponse' "$log" || fail "$mode: no reply's debug line in $log"
    grep -q 'harvest-service: POST ' "$log" || fail "$mode: no request of the stand-in in $log"
    grep -q '\[Line ' "$dir/$mode.out" && fail "$mode: debug lines on stdout"
    if [ $mode = quiet ]; then
        grep -q '\[Line \|harvest-service: ' "$dir/$mode.err" && fail "quiet: log lines on stderr"
    else
        grep -q 'logWithSuccessResponse' "$dir/$mode.err" || fail "loud: no reply's debug line on stderr"
    fi
done
exit 0
