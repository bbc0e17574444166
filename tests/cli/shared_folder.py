#!/usr/bin/env python3
"""shrinkwell-cli over a folder that another party fills (a synced phone, a share), or that
two processes run over at once.

shared_folder.py CLI MAKE_PHOTO two_runs|report_link|report_fifo|report_fifo_stop

two_runs          two runs with --overwrite --trash over one folder of 40 photos at once,
                  twice: every photo is shrunk by exactly one of them (one DONE in the two
                  reports, a PASS in the other), its original is in the Trash once under its
                  own name, and neither prints an [ERROR] line.
report_link       the report inside FOLDER replaced by a link (made by another user, nobody,
                  when the test runs as root) to a file of the user's outside, or reached
                  through a linked subfolder: refused with a line, the file untouched, by a
                  run and by a watch; the same link outside FOLDER is the user's and followed.
report_fifo       the report a FIFO with a reader, inside FOLDER and out, and bash's >(...):
                  every line reaches the reader; a reader that goes away fails the report
                  with a line and status 1, not the process by SIGPIPE.
report_fifo_stop  a FIFO with no reader, for a run and a watch, and a reader that opened it
                  but takes nothing while the pipe fills: SIGTERM ends the process within
                  seconds with a line that says why, and status 130.
"""
import fcntl
import json
import os
import signal
import subprocess
import sys
import tempfile
import termios
import threading

import cli_helpers
from cli_helpers import MARKER, fail, report_photos

CLI, MAKE_PHOTO, CASE = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
PHOTOS = 40



def make_photo(path, width, height):
    cli_helpers.make_photo(MAKE_PHOTO, path, width, height)



def has_marker(path):
    with open(path, "rb") as f:
        return MARKER in f.read(65536)


def test_env(work):
    env = dict(os.environ)
    env["HOME"] = os.path.join(work, "home")
    env["XDG_DATA_HOME"] = os.path.join(work, "home", "data")
    os.makedirs(env["XDG_DATA_HOME"], exist_ok=True)
    return env


def two_runs_once(work, round_number):
    folder = os.path.join(work, "photos%d" % round_number)
    os.makedirs(folder)
    names = ["p%02d.jpg" % i for i in range(PHOTOS)]
    for name in names:
        make_photo(os.path.join(folder, name), 1200, 900)
    env = test_env(work)
    runs = []
    for run in "ab":
        report = os.path.join(work, "%s%d.jsonl" % (run, round_number))
        runs.append((report, subprocess.Popen(
            [CLI, "--overwrite", "--trash", "-s", "0.5", "-t", "1000", "-j", "3",
             "--report", report, folder],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)))
    for report, process in runs:
        out, err = process.communicate(timeout=300)
        lines = out.decode() + err.decode()
        if process.returncode != 0:
            fail("a run ended with %d:\n%s" % (process.returncode, lines))
        if "[ERROR]" in lines:
            fail("a run printed an error:\n" + lines)
    done = {}
    for report, _ in runs:
        for record in report_photos(report):
            name = os.path.basename(record["path"])
            if record["outcome"] == "DONE":
                done[name] = done.get(name, 0) + 1
            elif record["outcome"] != "PASS":
                fail("%s: %s" % (name, record))
    twice = sorted(n for n, count in done.items() if count > 1)
    if twice or sorted(done) != names:
        fail("shrunk twice: %s; never: %s" % (twice, sorted(set(names) - set(done))))
    for name in names:
        if not has_marker(os.path.join(folder, name)):
            fail(name + " is not the shrunk file")
    return names


def two_runs():
    with tempfile.TemporaryDirectory() as work:
        trashed = []
        for round_number in range(2):
            trashed += two_runs_once(work, round_number)
        trash = os.path.join(work, "home", "data", "Trash")
        files = sorted(os.listdir(os.path.join(trash, "files")))
        infos = sorted(os.listdir(os.path.join(trash, "info")))
        # The same names in both rounds: the second round's originals take ".2".
        want = sorted(n for n in set(trashed)) + sorted(n[:-4] + ".2.jpg" for n in set(trashed))
        if files != sorted(want) or infos != sorted(n + ".trashinfo" for n in want):
            fail("the Trash holds %s and %s" % (files, infos))
    print("two runs: every photo shrunk once, its original trashed once, no error line")


def as_other_user():
    """The other party's command prefix: the user nobody when the test may become it."""
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []


def shared_work():
    work = tempfile.mkdtemp()
    os.chmod(work, 0o711)
    folder = os.path.join(work, "phone")
    os.makedirs(folder)
    os.chmod(folder, 0o777)  # a folder another party fills
    make_photo(os.path.join(folder, "a.jpg"), 1200, 900)
    return work, folder


def run_cli(args, env=None, timeout=120):
    return subprocess.run([CLI, "-q", "-t", "1000", "-s", "0.5", *args], capture_output=True,
                          text=True, env=env, timeout=timeout)


def report_link():
    work, folder = shared_work()
    victim = os.path.join(work, "bashrc")
    outside = os.path.join(work, "config")
    os.makedirs(outside)
    os.chmod(outside, 0o755)
    rows = [  # name, link made in FOLDER, its target, --report, extra options, refused
        ("last component", "r.jsonl", victim, "r.jsonl", [], True),
        ("last component, watch", "r.jsonl", victim, "r.jsonl", ["--watch"], True),
        ("folder on the way", "sub", outside, "sub/bashrc", [], True),
        ("relative, from FOLDER", "r.jsonl", victim, "./r.jsonl", [], True),
    ]
    for name, link, target, report, extra, refused in rows:
        for path in (victim, os.path.join(outside, "bashrc")):
            with open(path, "w") as f:
                f.write("export SAFE=1\n")
        subprocess.run(as_other_user() + ["ln", "-sfn", target, os.path.join(folder, link)],
                       check=True)
        cwd_report = report.startswith("./")
        args = [*extra, "--report", report if cwd_report else os.path.join(folder, report), folder]
        result = subprocess.run([CLI, "-q", "-t", "1000", *args], capture_output=True, text=True,
                                cwd=folder if cwd_report else None, timeout=60)
        for path in (victim, os.path.join(outside, "bashrc")):
            with open(path) as f:
                if f.read() != "export SAFE=1\n":
                    fail("%s: the report was written into %s" % (name, path))
        if result.returncode != 2 or "is not followed" not in result.stderr:
            fail("%s: status %d, %r" % (name, result.returncode, result.stderr))
        os.unlink(os.path.join(folder, link))
    # Outside FOLDER a link is the user's own, and is followed.
    mine = os.path.join(work, "mine.jsonl")
    os.symlink(victim, mine)
    result = run_cli(["--report", mine, folder])
    with open(victim) as f:
        if result.returncode != 0 or '"type":"summary"' not in f.read():
            fail("a link of the user's own was not followed: " + result.stderr)
    subprocess.run(["rm", "-rf", work], check=True)
    print("report links inside FOLDER refused, the files behind them untouched")


class Reader(threading.Thread):
    """Reads a FIFO, whole or up to its first line."""

    def __init__(self, path, first_line_only=False):
        super().__init__(daemon=True)
        self.path, self.first_line_only, self.text = path, first_line_only, ""
        self.start()

    def run(self):
        with open(self.path, encoding="utf-8") as fifo:
            self.text = fifo.readline() if self.first_line_only else fifo.read()


def report_fifo():
    work, folder = shared_work()
    for name in ("b.jpg", "c.jpg"):
        make_photo(os.path.join(folder, name), 1200, 900)
    for fifo in (os.path.join(folder, "r.fifo"), os.path.join(work, "r.fifo")):
        os.mkfifo(fifo)
        reader = Reader(fifo)
        result = run_cli(["--report", fifo, folder])
        reader.join(30)
        kinds = [json.loads(line)["type"] for line in reader.text.splitlines()]
        if result.returncode != 0 or kinds != ["photo"] * 3 + ["summary"]:
            fail("a FIFO with a reader got %r: %s" % (kinds, result.stderr))
        for name in ("a", "b", "c"):
            os.unlink(os.path.join(folder, name + ".jpg.small.jpg"))
    # bash's process substitution, and a reader that goes away after one line.
    for command, status, error in [
            ('"$0" -q -t 1000 --report >(wc -l >"$2") "$1"', 0, ""),
            ('"$0" -q -t 1000 --report >(head -n 1 >/dev/null) "$1"', 1, "Broken pipe")]:
        count = os.path.join(work, "count")
        for name in os.listdir(folder):
            if name.endswith(".small.jpg"):
                os.unlink(os.path.join(folder, name))
        for i in range(30):
            make_photo(os.path.join(folder, "many%02d.jpg" % i), 1100, 900)
        result = subprocess.run(["bash", "-c", command, CLI, folder, count], capture_output=True,
                                text=True, timeout=120)
        if result.returncode != status or error not in result.stderr:
            fail("%s: status %d, %r" % (command, result.returncode, result.stderr))
        if status == 0:
            subprocess.run(["sleep", "0.5"])  # wc ends after the tool
            with open(count) as f:
                if f.read().strip() != "34":
                    fail("the report through >(...) lost lines")
    subprocess.run(["rm", "-rf", work], check=True)
    print("a FIFO with a reader gets every line; a reader gone is a line, not SIGPIPE")


def wait_line(stream, text):
    lines = []
    for line in stream:
        lines.append(line)
        if text in line:
            return lines
    fail("no line %r in %r" % (text, lines))


def stopped_by_sigterm(process, why):
    process.send_signal(signal.SIGTERM)
    try:
        _, err = process.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("SIGTERM did not end the process: " + why)
    if process.returncode != 130 or why not in err:
        fail("status %d, %r" % (process.returncode, err))


def report_fifo_stop():
    work, folder = shared_work()
    fifo = os.path.join(folder, "r.fifo")
    os.mkfifo(fifo)
    for extra in ([], ["--watch"]):
        process = subprocess.Popen([CLI, "-q", "-t", "1000", *extra, "--report", fifo, folder],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wait_line(process.stderr, "waiting for a reader of the report " + fifo)
        stopped_by_sigterm(process, "stopped while waiting for a reader of the report")
    # A reader that opened the FIFO and takes nothing: the pipe fills, the run waits on it.
    for i in range(40):
        make_photo(os.path.join(folder, "many%02d.jpg" % i), 1100, 900)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(reader, 1031, 4096)  # F_SETPIPE_SZ: the smallest pipe, filled by a few lines
    process = subprocess.Popen([CLI, "-q", "-t", "1000", "-j", "1", "--report", fifo, folder],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    while True:
        waiting = bytearray(4)
        fcntl.ioctl(reader, termios.FIONREAD, waiting)
        if int.from_bytes(waiting, sys.byteorder) > 4096 - 600:  # no room for another line
            break
        if process.poll() is not None:
            fail("the run ended before the pipe was full")
        subprocess.run(["sleep", "0.05"])
    stopped_by_sigterm(process, "took nothing for 2 s after the stop")
    os.close(reader)
    subprocess.run(["rm", "-rf", work], check=True)
    print("SIGTERM ends a run whose report has no reader, or one that takes nothing")


{"two_runs": two_runs, "report_link": report_link, "report_fifo": report_fifo,
 "report_fifo_stop": report_fifo_stop}[CASE]()
