#!/usr/bin/env python3
"""shrinkwell-cli --watch against a real folder, as a phone sync client fills it.

watch_mode.py CLI MAKE_PHOTO arrivals|kill|limit

arrivals  the first run, then a photo written slowly in chunks, a Syncthing temporary
          renamed into place, a new subfolder of 50 photos, 2,000 photos copied at once, a
          file that is no photo, a photo removed while it settles; then SIGTERM. Every photo
          is handled once (the report's lines and the output markers say so), nothing else
          is, and no temporary file is left.
kill      kill -9 in the middle of a burst over the photos, then a restart ended by SIGTERM
          in the middle of the rest (exit 0, no temporary file left), then another: every
          photo is shrunk exactly once in all (shrunk twice, its marker would say so).
overflow  the kernel's queue of changes overflows (a queue of 64 for this watch alone, the
          watch held stopped while 400 photos are renamed in): a line says so, a whole run
          stands in, and every photo is handled exactly once.
gone      the watched folder moved away, and another removed: the watch ends at once with a
          line that says so and exit status 1 (its service then tries again, and stops).
limit     a tree with more folders than the inotify watches allowed (a user namespace with
          a low limit of its own): a clear error and exit status 1, not a watch with holes.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import cli_helpers
from cli_helpers import MARKER, fail, report_photos

CLI, MAKE_PHOTO, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
TEMP_PREFIX = ".shrinkwell-"



def make_photo(path, width, height):
    cli_helpers.make_photo(MAKE_PHOTO, path, width, height)



def wait_for(what, predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    fail("waited %d s for %s" % (seconds, what))


def done_paths(report):
    return [r["path"] for r in report_photos(report) if r["outcome"] == "DONE"]


def has_marker(path):
    with open(path, "rb") as f:
        return MARKER in f.read(65536)


def temp_files(folder):
    return [os.path.join(d, n) for d, _, names in os.walk(folder) for n in names
            if n.startswith(TEMP_PREFIX)]


def start_watch(folder, work, report, *options):
    out = open(os.path.join(work, "out.txt"), "ab")
    err = open(os.path.join(work, "err.txt"), "ab")
    return subprocess.Popen([CLI, "--watch", "-r", "-s", "0.5", "-t", "1000", "--report", report,
                             *options, folder], stdout=out, stderr=err)


def stop_watch(watch, work):
    watch.send_signal(signal.SIGTERM)
    status = watch.wait(timeout=60)
    if status != 0:
        fail("the watch exited %d after SIGTERM; stderr:\n%s" % (status, read(work, "err.txt")))


def read(work, name):
    with open(os.path.join(work, name), encoding="utf-8", errors="replace") as f:
        return f.read()


def peak_memory_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def arrivals(work):
    folder = os.path.join(work, "Phone")
    os.makedirs(folder)
    source = os.path.join(work, "source.jpg")
    make_photo(source, 1200, 900)
    with open(source, "rb") as f:
        photo_bytes = f.read()
    shutil.copy(source, os.path.join(folder, "before.jpg"))  # there before the watch
    report = os.path.join(work, "report.jsonl")
    watch = start_watch(folder, work, report)
    wait_for("the first run", lambda: "watching" in read(work, "err.txt"), 30)
    expected = [os.path.join(folder, "before.jpg")]

    # Written in chunks over 3 s, closed after each: handled once, whole, after the last.
    slow = os.path.join(folder, "slow.jpg")
    chunks = [photo_bytes[i:i + len(photo_bytes) // 6 + 1]
              for i in range(0, len(photo_bytes), len(photo_bytes) // 6 + 1)]
    for chunk in chunks:
        with open(slow, "ab") as f:
            f.write(chunk)
        time.sleep(3.0 / len(chunks))
    expected.append(slow)

    # A sync client's temporary name, renamed into place when whole.
    temp = os.path.join(folder, ".syncthing.synced.jpg.tmp")
    shutil.copy(source, temp)
    os.rename(temp, os.path.join(folder, "synced.jpg"))
    expected.append(os.path.join(folder, "synced.jpg"))

    # A photo that goes away while it settles, and a file named like a photo that is none.
    shutil.copy(source, os.path.join(folder, "removed.jpg"))
    os.remove(os.path.join(folder, "removed.jpg"))
    with open(os.path.join(folder, "notes.jpg"), "w") as f:
        f.write("not a photo\n")

    # A new subfolder with 50 photos made in it at once.
    album = os.path.join(work, "album")
    os.makedirs(album)
    for i in range(50):
        shutil.copy(source, os.path.join(album, "a%02d.jpg" % i))
    os.rename(album, os.path.join(folder, "album"))
    expected += [os.path.join(folder, "album", "a%02d.jpg" % i) for i in range(50)]
    wait_for("the first photos", lambda: len(done_paths(report)) >= len(expected), 60)

    # 2,000 photos copied in at once.
    burst = os.path.join(folder, "burst")
    os.makedirs(burst)
    started = time.monotonic()
    for i in range(2000):
        shutil.copy(source, os.path.join(burst, "b%04d.jpg" % i))
    expected += [os.path.join(burst, "b%04d.jpg" % i) for i in range(2000)]
    wait_for("the burst", lambda: len(done_paths(report)) >= len(expected), 600)
    print("2,000 photos copied and handled in %.1f s" % (time.monotonic() - started))
    time.sleep(3)  # anything handled twice would come now
    peak = peak_memory_kib(watch.pid)
    print("peak memory of the watch: %.1f MiB" % (peak / 1024.0))
    stop_watch(watch, work)

    done = done_paths(report)
    if sorted(done) != sorted(expected):
        twice = sorted({p for p in done if done.count(p) > 1})
        missing = sorted(set(expected) - set(done))
        extra = sorted(set(done) - set(expected))
        fail("handled twice %s, missing %s, unexpected %s" % (twice[:5], missing[:5], extra[:5]))
    log = read(work, "out.txt")
    for path in expected:
        if log.count("[DONE] " + path + ",") != 1:
            fail("the log has not one line for " + path)
        if not has_marker(path + ".small.jpg"):
            fail(path + ".small.jpg carries no marker")
    for record in report_photos(report):
        if record["path"] == slow and record.get("old_bytes") != len(photo_bytes):
            fail("slow.jpg was read before it was whole: %s" % record)
    others = [r for r in report_photos(report) if r["outcome"] != "DONE"]
    if [(r["path"], r["outcome"]) for r in others] != [(os.path.join(folder, "notes.jpg"), "ERROR")]:
        fail("other lines than the one for notes.jpg: %s" % others)
    if "removed.jpg" in log or ".syncthing" in log:
        fail("a removed photo or a temporary name was handled")
    if "notes.jpg: not an image format we read" not in read(work, "err.txt"):
        fail("no note on standard error for notes.jpg")
    if temp_files(folder):
        fail("temporary files left: %s" % temp_files(folder)[:3])
    # An independent reader finds the marker where it belongs, in the JPEG comment.
    comment = subprocess.run(["exiftool", "-s3", "-Comment", os.path.join(burst, "b0000.jpg.small.jpg")],
                             capture_output=True, text=True, check=True).stdout
    if not comment.startswith("shrinkwell/1 src=1200x900"):
        fail("exiftool reads no marker: %r" % comment)
    # Under AddressSanitizer the shadow memory and the quarantine are not the program's own.
    if peak > 300 * 1024 and "ASAN_OPTIONS" not in os.environ:
        fail("the watch held %d KiB at its peak" % peak)


def staged_photos(work, count, width, height):
    """An empty folder to watch, and `count` photos waiting beside it to be renamed in."""
    folder = os.path.join(work, "Phone")
    staging = os.path.join(work, "staging")
    os.makedirs(folder)
    os.makedirs(staging)
    make_photo(os.path.join(work, "source.jpg"), width, height)
    photos = ["p%03d.jpg" % i for i in range(count)]
    for name in photos:
        shutil.copy(os.path.join(work, "source.jpg"), os.path.join(staging, name))
    return folder, staging, photos


def kill(work):
    folder, staging, photos = staged_photos(work, 300, 1600, 1200)
    report = os.path.join(work, "report.jsonl")
    watch = start_watch(folder, work, report, "--overwrite", "--settle", "0.5")
    wait_for("the first run", lambda: "watching" in read(work, "err.txt"), 30)
    for name in photos:  # renamed in, as a sync client does
        os.rename(os.path.join(staging, name), os.path.join(folder, name))
    wait_for("part of the burst", lambda: len(done_paths(report)) >= 60, 120)
    watch.kill()
    watch.wait()
    killed_at = len(done_paths(report))
    left_by_kill = set(temp_files(folder))  # removed by the walk that meets them
    watch = start_watch(folder, work, report, "--overwrite", "--settle", "0.5")
    wait_for("more of the burst", lambda: len(done_paths(report)) >= killed_at + 60, 120)
    stop_watch(watch, work)  # photos under way finished or abandoned
    stopped_at = len(done_paths(report))
    if set(temp_files(folder)) - left_by_kill:
        fail("SIGTERM left temporary files: %s" % sorted(set(temp_files(folder)) - left_by_kill))
    watch = start_watch(folder, work, report, "--overwrite", "--settle", "0.5")
    wait_for("the rest", lambda: all(has_marker(os.path.join(folder, n)) for n in photos), 300)
    time.sleep(2)
    stop_watch(watch, work)
    print("killed after %d of %d photos, stopped after %d" % (killed_at, len(photos), stopped_at))
    done = done_paths(report)
    twice = sorted({p for p in done if done.count(p) > 1})
    if twice:
        fail("handled twice: %s" % twice[:5])
    # A kill between a photo's rename and its report line costs that photo its line only: at
    # most one photo for each job under way, the watch's jobs being the CPUs it may use.
    jobs = len(os.sched_getaffinity(0))
    if len(set(done)) < len(photos) - jobs:
        fail("%d photos have no [DONE] line, more than the %d jobs under way at the kill"
             % (len(photos) - len(set(done)), jobs))
    for name in photos:
        with open(os.path.join(folder, name), "rb") as f:
            head = f.read(65536)
        # The marker of a photo shrunk once: from the photo's own sides to half of them.
        if MARKER + b"1600x1200" not in head or b"out=800x600" not in head:
            fail(name + " is not the photo shrunk once")
    if temp_files(folder):
        fail("temporary files left: %s" % temp_files(folder)[:3])


QUEUE_LIMIT = "/proc/sys/fs/inotify/max_queued_events"


def overflow(work):
    folder, staging, photos = staged_photos(work, 400, 1200, 900)
    try:
        with open(QUEUE_LIMIT) as f:
            usual = f.read().strip()
        with open(QUEUE_LIMIT, "w") as f:
            f.write("64")
    except OSError:
        print("SKIP: the kernel's queue length cannot be set here (not root?)")
        sys.exit(77)
    report = os.path.join(work, "report.jsonl")
    try:
        # The limit is taken when the watch's inotify instance is made, before its first run.
        watch = start_watch(folder, work, report, "--settle", "0.5")
        wait_for("the first run", lambda: "watching" in read(work, "err.txt"), 30)
    finally:
        with open(QUEUE_LIMIT, "w") as f:
            f.write(usual)
    os.kill(watch.pid, signal.SIGSTOP)  # nothing read: the queue overflows
    for name in photos:
        os.rename(os.path.join(staging, name), os.path.join(folder, name))
    os.kill(watch.pid, signal.SIGCONT)
    wait_for("every photo", lambda: len(set(done_paths(report))) >= len(photos), 300)
    time.sleep(2)
    stop_watch(watch, work)
    if "the kernel's queue of changes overflowed: walking " + folder + " again" not in read(work, "err.txt"):
        fail("no line about the overflow: " + read(work, "err.txt"))
    done = done_paths(report)
    if sorted(done) != sorted(os.path.join(folder, n) for n in photos):
        fail("not every photo handled exactly once: %d lines for %d photos" % (len(done), len(photos)))


def gone(work):
    for how in ("moved", "removed"):
        folder = os.path.join(work, how)
        os.makedirs(os.path.join(folder, "sub"))
        report = os.path.join(work, how + ".jsonl")
        watch = start_watch(folder, work, report)
        wait_for("the first run", lambda: read(work, "err.txt").count("watching") == (how == "removed") + 1, 30)
        if how == "moved":
            os.rename(folder, folder + ".old")
        else:
            shutil.rmtree(folder)
        status = watch.wait(timeout=30)
        if status != 1 or "the watch ends" not in read(work, "err.txt"):
            fail("%s: exit %d, stderr:\n%s" % (how, status, read(work, "err.txt")))
    print(read(work, "err.txt").strip())


def limit(work):
    folder = os.path.join(work, "tree")
    for i in range(60):
        os.makedirs(os.path.join(folder, "d%02d" % i))
    script = ("echo 40 > /proc/sys/user/max_inotify_watches && exec \"$@\"")
    try:
        probe = subprocess.run(["unshare", "-Ur", "sh", "-c", script, "sh", "true"],
                               capture_output=True)
    except FileNotFoundError:
        probe = None
    if probe is None or probe.returncode != 0:
        print("SKIP: no user namespace with a limit of its own here")
        sys.exit(77)
    result = subprocess.run(["unshare", "-Ur", "sh", "-c", script, "sh", CLI, "--watch", "-r",
                             folder], capture_output=True, text=True, timeout=60)
    if result.returncode != 1:
        fail("exit status %d, stderr:\n%s" % (result.returncode, result.stderr))
    wanted = "fs.inotify.max_user_watches is 40"
    if wanted not in result.stderr or "sudo sysctl fs.inotify.max_user_watches=" not in result.stderr \
            or "the watch ends" not in result.stderr:
        fail("no clear error: %s" % result.stderr)
    print(result.stderr.strip())


def main():
    work = tempfile.mkdtemp(prefix="watch-")
    try:
        {"arrivals": arrivals, "kill": kill, "overflow": overflow, "gone": gone,
         "limit": limit}[CASE](work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


main()
