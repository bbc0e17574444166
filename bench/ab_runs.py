#!/usr/bin/env python3
"""Two builds of shrinkwell-cli over the same ordinary photographs, rounds interleaved so that
a busy machine weighs on both alike: the median wall time of each and their ratio. For
showing that a change leaves ordinary runs as fast as they were.

    bench/ab_runs.py BASE_CLI NEW_CLI [--rounds N] [--photos N] [--scale S]

The photos are those of harness.photo_set (Debian's wallpaper photographs); every round
copies them afresh into a temporary folder for each build, which writes its outputs beside.
"""
import os
import shutil
import statistics
import sys
import tempfile

import harness


def main():
    clis = sys.argv[1:3]
    sys.argv[1:3] = []
    if len(clis) != 2 or not all(os.access(c, os.X_OK) for c in clis):
        sys.exit(__doc__)
    options = harness.run_options(__doc__)
    photos = [path for path, _ in harness.photo_set(options.photos)]
    times = {cli: [] for cli in clis}
    for _ in range(options.rounds):
        for cli in clis:
            with tempfile.TemporaryDirectory() as folder:
                for path in photos:
                    shutil.copy(path, folder)
                wall, _ = harness.timed([[cli, "-s", options.scale, "-j", "2", folder]])
                times[cli].append(wall)
    base, new = (statistics.median(times[cli]) for cli in clis)
    for name, cli in zip(("base", "new"), clis):
        print("%-4s %s: median %.2f s over %d rounds %s" %
              (name, cli, statistics.median(times[cli]), options.rounds,
               " ".join("%.2f" % t for t in times[cli])))
    print("ratio new/base: %.3f" % (new / base))


if __name__ == "__main__":
    main()
