# Stops harvest where its script has ended, before the client tears down
# (scripts/bench): prints "at-end: PRIVATE_DIRTY_MB ENGINE_LIBRARY_MAPPED".
set pagination off
set confirm off
handle SIGUSR1 SIGUSR2 SIGPIPE SIGCHLD nostop noprint pass
break harness::resetProcessState
run
python
pid = gdb.selected_inferior().pid
with open("/proc/%d/smaps_rollup" % pid) as f:
    dirty = sum(int(line.split()[1]) for line in f if line.startswith("Private_Dirty:"))
with open("/proc/%d/maps" % pid) as f:
    mapped = any("libwebkit2gtk" in line for line in f)
print("at-end: %.1f %d" % (dirty / 1024.0, 1 if mapped else 0))
end
kill
