# Sourced by the entries that start harvest as a user does. bounded SECONDS
# OUT INPUT COMMAND...: runs the command with INPUT on its standard input and
# its output in OUT, and returns its status. One that has not ended after
# SECONDS (a bound that turns a hang into a failure, never a measure) gets
# the stacks of all its threads appended to OUT, is killed, and gives 124.
bounded() {
    b_seconds=$1 b_out=$2 b_input=$3
    shift 3
    "$@" <"$b_input" >"$b_out" 2>&1 &
    b_pid=$!
    b_end=$(($(date +%s) + b_seconds))
    while kill -0 "$b_pid" 2>/dev/null; do
        if [ "$(date +%s)" -ge "$b_end" ]; then
            echo "--- not ended after ${b_seconds} s: the stacks of its threads ---" >>"$b_out"
            gdb -batch -p "$b_pid" -ex 'handle SIGUSR1 nostop noprint' -ex 'thread apply all bt' >>"$b_out" 2>&1 </dev/null
            kill -KILL "$b_pid" 2>/dev/null
            wait "$b_pid"
            return 124
        fi
        sleep 0.2
    done
    wait "$b_pid"
}

# A first start's way to home, one command a line: the guide pages, the
# pop-over advert, the coach mark.
first_start='swipe left
swipe left
swipe left
tap-image "guide_4"
wait 1
tap-image "ad_close"
tap-at 187 300
'
