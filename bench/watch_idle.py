#!/usr/bin/env python3
"""What a watch costs while nothing arrives: shrinkwell-cli --watch -r over a tree of
10,000 empty folders, its CPU time over idle minutes (from /proc, user and system), and
the inotify watches it holds (counted in its descriptor's fdinfo) against the system's
limit, fs.inotify.max_user_watches.

    bench/watch_idle.py [--folders 10000] [--minutes 10]
"""
import argparse
import os
import shutil
import signal
import subprocess
import tempfile
import time

import harness

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def watches_held(pid):
    count = 0
    for fd in os.listdir("/proc/%d/fd" % pid):
        if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == "anon_inode:inotify":
            with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                count += sum(1 for line in info if line.startswith("inotify wd:"))
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--folders", type=int, default=10000)
    parser.add_argument("--minutes", type=float, default=10)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="watch-idle-")
    root = os.path.join(work, "tree")
    for i in range(args.folders - 101):  # the tree, 100 folders in it, the rest under those
        os.makedirs(os.path.join(root, "d%02d" % (i % 100), "e%05d" % i), exist_ok=True)
    folders = sum(1 for _ in os.walk(root))
    cli = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")
    err_path = os.path.join(work, "err")
    watch = subprocess.Popen([cli, "--watch", "-r", root], stdout=subprocess.DEVNULL,
                             stderr=open(err_path, "w"))
    started = time.monotonic()
    while "watching" not in open(err_path).read():
        time.sleep(0.05)
    set_up = time.monotonic() - started
    before = cpu_seconds(watch.pid)
    time.sleep(args.minutes * 60)
    idle_cpu = cpu_seconds(watch.pid) - before
    held = watches_held(watch.pid)
    watch.send_signal(signal.SIGTERM)
    status = watch.wait()
    shutil.rmtree(work)
    with open("/proc/sys/fs/inotify/max_user_watches") as f:
        limit = int(f.read())
    print("folders %d; the first run and the watches set in %.2f s, %.2f s of CPU" %
          (folders, set_up, before))
    print("idle %.1f minutes: %.3f s of CPU (%.4f %% of one core)" %
          (args.minutes, idle_cpu, 100.0 * idle_cpu / (args.minutes * 60)))
    print("inotify watches held: %d of fs.inotify.max_user_watches %d (%.1f %%); exit %d" %
          (held, limit, 100.0 * held / limit, status))


main()
