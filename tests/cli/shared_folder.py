#!/usr/bin/env python3
"""shrinkwell-cli over a folder that another party fills (a synced phone, a share), or that
two processes run over at once.

shared_folder.py CLI MAKE_PHOTO two_runs

two_runs  two runs with --overwrite --trash over one folder of 40 photos at once, twice:
          every photo is shrunk by exactly one of them (one DONE in the two reports, a PASS
          in the other), its original is in the Trash once under its own name, and neither
          prints an [ERROR] line.
"""
import json
import os
import subprocess
import sys
import tempfile

CLI, MAKE_PHOTO, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
MARKER = b"shrinkwell/1 src="
PHOTOS = 40


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def make_photo(path, width, height):
    subprocess.run([MAKE_PHOTO, path, str(width), str(height), "jpeg"], check=True)


def report_photos(report):
    with open(report, encoding="utf-8") as lines:
        records = [json.loads(line) for line in lines if line.strip()]
    return [r for r in records if r["type"] == "photo"]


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


{"two_runs": two_runs}[CASE]()
