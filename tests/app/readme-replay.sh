#!/bin/sh
# Replays README's example blocks of "> " commands as one script run by
# harvest: the blocks named by their numbers (counting only blocks with "> "
# lines, in README order), after a "launch" when the first of them starts a
# session ("$ scripts/run"), as the terminal launches the app itself.
# usage: readme-replay.sh HARVEST README SCRIPT N [N ...]
harvest=$1 readme=$2 script=$3
shift 3
awk -v want=" $* " '
/^```/ {
    if (!open) { open = 1; cmds = ""; session = 0; next }
    open = 0
    if (cmds == "") next
    ++n
    if (index(want, " " n " ")) {
        if (out == "" && session) out = "launch\n"
        out = out cmds
        ++found
    }
    next
}
open && /^\$ scripts\/run/ { session = 1 }
open && /^> / { cmds = cmds substr($0, 3) "\n" }
END {
    if (found != split(want, asked, " ")) { print "README has no such block" > "/dev/stderr"; exit 2 }
    printf "%s", out
}' "$readme" > "$script" || exit 2
exec "$harvest" --script "$script"
