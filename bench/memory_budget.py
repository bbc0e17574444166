#!/usr/bin/env python3
"""--memory against files whose header declares a huge image in few bytes: eight 16383 x 16383
WebP files (lossy, a smooth gradient, about half a megabyte each) and eight TIFF files of the
same sides (8-bit RGB in one Deflate strip), each set in a folder of its own, run with
`-j 8 --memory 2000 -n` (and `-e` naming the set's extension). Prints each run's peak resident size (/usr/bin/time), its wall time
and how far the peak lies past the budget, for this build and, with --before, another
build's shrinkwell-cli (e.g. one without the header estimates of WebP and TIFF).

The files are made once by decoder_memory_probe into bench/photos/hostile/ (never committed).

    bench/memory_budget.py [--before PATH-TO-OLD-shrinkwell-cli] [--memory MIB]
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

import harness

SIDE = 16383
COUNT = 8
KINDS = [("webp", "webp"), ("tiff", "tif")]


def make_sets(root):
    cache = os.path.join(harness.ROOT, "bench", "photos", "hostile")
    os.makedirs(cache, exist_ok=True)
    folders = {}
    for kind, ext in KINDS:
        source = os.path.join(cache, "%d.%s" % (SIDE, ext))
        if not os.path.exists(source):
            harness.run([harness.probe("decoder_memory_probe"), "make", kind, str(SIDE), str(SIDE),
                         source])
        folder = os.path.join(root, kind)
        os.makedirs(folder)
        for i in range(COUNT):
            shutil.copy(source, os.path.join(folder, "big%d.%s" % (i, ext)))
        folders[kind] = (folder, os.path.getsize(source))
    return folders


def peak_run(cli, folder, ext, memory):
    start = time.monotonic()
    p = subprocess.run(["/usr/bin/time", "-f", "%M", cli, "-j", str(COUNT), "--memory",
                        str(memory), "-n", "-e", ext, folder], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - start
    peak_kib = int(p.stderr.strip().splitlines()[-1])
    return peak_kib / 1024.0, wall, p.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--before", help="another build's shrinkwell-cli to compare with")
    parser.add_argument("--memory", type=int, default=2000, help="the budget, MiB")
    args = parser.parse_args()
    harness.run(["cmake", "--build", harness.BUILD, "--target", "decoder_memory_probe",
                 "shrinkwell-cli"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")
    builds = ([("before", args.before)] if args.before else []) + [("after", after)]
    with tempfile.TemporaryDirectory() as root:
        folders = make_sets(root)
        print("%d files of %d x %d each, -j %d --memory %d -n" % (COUNT, SIDE, SIDE, COUNT,
                                                               args.memory))
        print("%-6s %-6s %10s %12s %9s %14s %6s" % ("build", "format", "file KB", "peak MiB",
                                                   "wall s", "past budget", "exit"))
        for kind, ext in KINDS:
            folder, size = folders[kind]
            for name, cli in builds:
                peak, wall, code = peak_run(cli, folder, ext, args.memory)
                print("%-6s %-6s %10.0f %12.1f %9.1f %14.1f %6d" % (
                    name, kind, size / 1024.0, peak, wall, peak - args.memory, code))


if __name__ == "__main__":
    main()
