#!/usr/bin/env python3
"""How soon a photo that arrives is shrunk: shrinkwell-cli --watch over an empty folder, and
photos renamed into it one by one, as a sync client renames a whole file into place. For
each, the time from its rename to its output's rename (the output appears whole, at once);
the median and the 95th percentile, against the goal of the settle time plus one photo's
work (the median "ms" of the same photos in the report).

    bench/watch_latency.py [--photos 200] [--every 0.5] [--settle 2]

The photos are the real set of harness.py, cycled; one arrives every --every seconds, so
that a photo never waits behind another when one photo's work is shorter than that.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

import harness


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--photos", type=int, default=200)
    parser.add_argument("--every", type=float, default=0.5)
    parser.add_argument("--settle", type=float, default=2.0)
    parser.add_argument("--scale", default="0.5")
    args = parser.parse_args()
    real = harness.photo_set(24)
    work = tempfile.mkdtemp(prefix="watch-latency-")
    folder, staging = os.path.join(work, "Phone"), os.path.join(work, "staging")
    os.makedirs(folder)
    os.makedirs(staging)
    names = []
    for i in range(args.photos):
        name = "IMG_%04d.jpg" % i
        shutil.copy(real[i % len(real)][0], os.path.join(staging, name))
        names.append(name)
    report = os.path.join(work, "report.jsonl")
    cli = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")
    err = open(os.path.join(work, "err"), "w")
    watch = subprocess.Popen([cli, "--watch", "-j", "2", "-s", args.scale, "-t", "1000", "--settle",
                              str(args.settle), "--report", report, folder],
                             stdout=subprocess.DEVNULL, stderr=err)
    while "watching" not in open(os.path.join(work, "err")).read():
        time.sleep(0.05)
    latencies, pending, passed = [], {}, 0
    ended = set()  # photos with a report line: one passed by has no output to wait for
    lines = open(report, "a+")
    lines.seek(0)
    next_at = time.monotonic()
    while names or pending:
        for line in lines.readlines():
            if '"type":"photo"' in line:
                ended.add(os.path.basename(json.loads(line)["path"]))
        now = time.monotonic()
        if names and now >= next_at:
            name = names.pop(0)
            os.rename(os.path.join(staging, name), os.path.join(folder, name))
            pending[name] = time.monotonic()
            next_at += args.every
        for name, renamed in list(pending.items()):
            if os.path.exists(os.path.join(folder, name + ".small.jpg")):
                latencies.append((time.monotonic() - renamed, name))
                del pending[name]
            elif name in ended:
                passed += 1
                del pending[name]
        time.sleep(0.002)
    watch.send_signal(signal.SIGTERM)
    watch.wait()
    with open(report) as records:
        work_s = {os.path.basename(r["path"]): r["ms"] / 1000.0
                  for r in map(json.loads, records) if r["type"] == "photo"}
    shutil.rmtree(work)
    # Beyond the goal: what each photo waited past its settle time and its own work.
    beyond = sorted(s - args.settle - work_s[name] for s, name in latencies)
    latencies = sorted(s for s, _ in latencies)
    work_ms = [v * 1000.0 for v in work_s.values()]
    p95 = latencies[min(len(latencies) - 1, int(round(0.95 * len(latencies))) - 1)]
    one = statistics.median(work_ms) / 1000.0
    print("photos %d with an output (%d passed by), one every %.2f s, settle %.1f s, scale %s" %
          (len(latencies), passed, args.every, args.settle, args.scale))
    print("one photo's work: median %.3f s, 95th %.3f s" %
          (one, sorted(work_ms)[int(0.95 * len(work_ms)) - 1] / 1000.0))
    print("latency: median %.3f s, 95th percentile %.3f s, worst %.3f s" %
          (statistics.median(latencies), p95, latencies[-1]))
    print("goal, settle + one photo's work: %.3f s; median / goal %.2f, 95th / goal %.2f" %
          (args.settle + one, statistics.median(latencies) / (args.settle + one),
           p95 / (args.settle + one)))
    print("beyond each photo's own settle + work: median %.3f s, 95th %.3f s, worst %.3f s" %
          (statistics.median(beyond), beyond[int(0.95 * len(beyond)) - 1], beyond[-1]))


main()
