#!/usr/bin/env python3
"""Soak run of shrinkwell-cli: 20,000 small photos in 200 folders, recursive, default jobs;
then a second run over a fresh copy stopped half way with Ctrl-C.

    bench/soak.py [--folders 200] [--per-folder 100]

Checks and prints: every photo has its line, the tally equals the sum of the savings on
the [DONE] lines, memory stays flat over the run (resident size sampled every 0.2 s), and
after the stop every [DONE] line has its output, nothing else was written and no
temporary file is left.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
CLI = os.path.join(BUILD, "src", "cli", "shrinkwell-cli")
MAKE_PHOTO = os.path.join(BUILD, "tests", "support", "make_photo")
DONE = re.compile(r"^\[DONE\] (.*), \d+, \d+ => \d+, \d+, 节省: (-?\d+\.\d{3}) KB$")


def make_tree(root, folders, per_folder):
    template = os.path.join(root, "template.jpg")
    subprocess.run([MAKE_PHOTO, template, "1200", "16"], check=True)
    for f in range(folders):
        folder = os.path.join(root, "tree", "f%03d" % f)
        os.makedirs(folder)
        for p in range(per_folder):
            shutil.copyfile(template, os.path.join(folder, "p%03d.jpg" % p))
    return os.path.join(root, "tree")


def run(tree, stop_after=None):
    """Runs the tool over `tree`; answers (lines, exit status, rss samples in KiB, seconds)."""
    start = time.monotonic()
    proc = subprocess.Popen([CLI, "--recursive", "--quiet", "--threshold", "1000", "--scale", "0.5", tree],
                            stdout=subprocess.PIPE, text=True)
    lines, samples, last_sample = [], [], 0.0
    for line in proc.stdout:
        lines.append(line.rstrip("\n"))
        now = time.monotonic()
        if now - last_sample >= 0.2:
            last_sample = now
            try:
                with open("/proc/%d/status" % proc.pid) as status:
                    samples += [int(l.split()[1]) for l in status if l.startswith("VmRSS:")]
            except OSError:
                pass
        if stop_after is not None and len(lines) == stop_after:
            proc.send_signal(signal.SIGINT)
    return lines, proc.wait(), samples, time.monotonic() - start


def check_tally(lines):
    savings = [float(m.group(2)) for m in map(DONE.match, lines) if m]
    counted = sum(s for s in savings if s >= 0)
    summary = float(re.match(r"^已节省: (\d+\.\d{2}) MB$", lines[-1]).group(1))
    slack = 0.005 + len(savings) * 0.0005 / 1024  # the lines round to 3 and 2 decimals
    return len(savings), counted / 1024, summary, abs(counted / 1024 - summary) <= slack


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--folders", type=int, default=200)
    parser.add_argument("--per-folder", type=int, default=100)
    args = parser.parse_args()
    photos = args.folders * args.per_folder
    ok = True
    with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "bench")) as work:
        tree = make_tree(work, args.folders, args.per_folder)
        pristine = os.path.join(work, "pristine")
        shutil.copytree(tree, pristine)

        lines, status, rss, seconds = run(tree)
        done, counted, summary, tally_ok = check_tally(lines)
        photo_lines = sum(l.startswith("[") for l in lines)
        quarter = max(1, len(rss) // 4)
        early, late = statistics.median(rss[:quarter]), statistics.median(rss[-quarter:])
        print("full run: %d photos in %d folders, %.1f s, %.0f photos/s, exit %d"
              % (photos, args.folders, seconds, photos / seconds, status))
        print("  lines: %d photo lines for %d photos, %d [DONE]" % (photo_lines, photos, done))
        print("  tally: %.4f MB from the [DONE] lines, %.2f MB in the summary: %s"
              % (counted, summary, "equal" if tally_ok else "DIFFERENT"))
        print("  resident memory: first quarter %.1f MiB, last quarter %.1f MiB, peak %.1f MiB (%d samples)"
              % (early / 1024, late / 1024, max(rss) / 1024, len(rss)))
        ok &= status == 0 and photo_lines == photos and done == photos and tally_ok and late <= early * 1.25

        shutil.rmtree(tree)
        shutil.copytree(pristine, tree)
        lines, status, _, seconds = run(tree, stop_after=photos // 2)
        done_paths = [m.group(1) for m in map(DONE.match, lines) if m]
        outputs = [os.path.join(d, f) for d, _, fs in os.walk(tree) for f in fs if f.endswith(".small.jpg")]
        temps = [f for _, _, fs in os.walk(tree) for f in fs if f.startswith(".shrinkwell-")]
        done, counted, summary, tally_ok = check_tally(lines)
        print("stopped run: exit %d after %.1f s, %d of %d photos done" % (status, seconds, done, photos))
        print("  outputs: %d written for %d [DONE] lines, %d temporary files left"
              % (len(outputs), len(done_paths), len(temps)))
        print("  tally: %.4f MB from the [DONE] lines, %.2f MB in the summary: %s"
              % (counted, summary, "equal" if tally_ok else "DIFFERENT"))
        ok &= status == 130 and sorted(p + ".small.jpg" for p in done_paths) == sorted(outputs) \
            and not temps and tally_ok and 0 < done < photos
    print("soak: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
