#!/usr/bin/env python3
"""What --report costs: shrinkwell-cli with and without a JSON Lines report, alternating.

    bench/report_cost.py [--rounds N] [--photos 24] [--small 2000]

Two sets: the real photographs of compare.py (shrunk at scale 0.5, the case that matters),
and SMALL photos of 1200 x 900 that are all passed by under the threshold, where a photo
costs almost nothing but its report line, so the report's share is as large as it can be.
Each round runs both ways over fresh copies (hard links) of the set and the median wall
time of each way is printed with their ratio and the report's size. On a shared machine
the two medians differ by more than the report can cost, so the script also times the
report lines alone (bench/probes/report_probe) and gives their share of each set's wall time:
lines x time a line / wall time, an upper bound, as the lines are written one at a time.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402  (the photo set and the build folder)

PROBE = harness.probe("report_probe")
CLI = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")
MAKE_PHOTO = os.path.join(harness.BUILD, "tests", "support", "make_photo")


def small_set(count):
    folder = os.path.join(harness.ROOT, "bench", "photos", "small-%d" % count)
    os.makedirs(folder, exist_ok=True)
    first = os.path.join(folder, "s0.jpg")
    if not os.path.exists(first):
        subprocess.run([MAKE_PHOTO, first, "1200", "900"], check=True)
    for i in range(1, count):
        path = os.path.join(folder, "s%d.jpg" % i)
        if not os.path.exists(path):
            os.link(first, path)
    return [os.path.join(folder, "s%d.jpg" % i) for i in range(count)]


def one_run(files, args, report):
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench")) as work:
        for f in files:
            os.link(f, os.path.join(work, os.path.basename(f)))
        extra = ["--report", os.path.join(report, "r.jsonl")] if report else []
        start = time.monotonic()
        subprocess.run([CLI, "--quiet", *args, *extra, work], check=False,
                       stdout=subprocess.DEVNULL)
        seconds = time.monotonic() - start
    size = os.path.getsize(os.path.join(report, "r.jsonl")) if report else 0
    return seconds, size


def line_microseconds():
    """The probe's time for one report line with a UTF-8 path, median of three runs."""
    times = []
    for _ in range(3):
        out = subprocess.run([PROBE, "100000"], check=True, capture_output=True, text=True).stdout
        times.append(float(out.split(": ")[1].split(" us")[0]))
    return statistics.median(times)


def measure(name, files, args, rounds, line_us):
    plain, reported, size = [], [], 0
    with tempfile.TemporaryDirectory() as report:
        for r in range(rounds):
            order = [False, True] if r % 2 == 0 else [True, False]
            for with_report in order:
                seconds, bytes_ = one_run(files, args, report if with_report else None)
                (reported if with_report else plain).append(seconds)
                size = max(size, bytes_)
    a, b = statistics.median(plain), statistics.median(reported)
    share = 100 * len(files) * line_us / 1e6 / a
    print("%-34s %9.3f %9.3f %8.3f %+7.2f %% %10d %9.3f %%" %
          (name, a, b, b / a, 100 * (b - a) / a, size, share))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--photos", type=int, default=24)
    parser.add_argument("--small", type=int, default=2000)
    options = parser.parse_args()
    photos = [p for p, _ in harness.photo_set(options.photos)]
    line_us = line_microseconds()
    print("%d cores, median of %d rounds, alternating; one report line alone: %.1f us" %
          (os.cpu_count(), options.rounds, line_us))
    print("%-34s %9s %9s %8s %9s %10s %11s" % ("set", "plain s", "report s", "ratio", "cost",
                                               "report B", "lines' share"))
    measure("%d photos, scale 0.5" % len(photos), photos,
            ["--threshold", "1000", "--scale", "0.5"], options.rounds, line_us)
    measure("%d small photos, all passed by" % options.small, small_set(options.small),
            ["--threshold", "2000", "--scale", "0.5"], options.rounds, line_us)


if __name__ == "__main__":
    main()
