#!/usr/bin/env python3
"""--lossless-jxl over the bench photos (harness.py): the JPEG XL files' total bytes against
the JPEGs (and the median of the per-photo change), every file rebuilt by djxl and compared
byte for byte with its JPEG, and the time per megapixel on one core: the whole run with its
verification (shrinkwell-cli --jobs 1, median of the rounds), and beside it libjxl 0.7's own
parts, cjxl's reversible encode and djxl's rebuild of each file (one thread each).

Needs: libjxl-tools (cjxl, djxl); the build in build/.
Usage: bench/lossless_jxl.py [--photos N] [--rounds N]"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import harness

CLI = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def seconds(cmd):
    start = time.monotonic()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--photos", type=int, default=24)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    photos = harness.photo_set(args.photos)
    megapixels = sum(w * h for _, (w, h) in photos) / 1e6
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        folder = os.path.join(work, "set")
        runs = []
        for _ in range(args.rounds):
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(os.path.dirname(photos[0][0]), folder)
            runs.append(seconds([CLI, "-q", "--jobs", "1", "--lossless-jxl", folder]))
        jpeg_total = jxl_total = 0
        changes, encode, rebuild = [], [], []
        for path, _ in photos:
            jpeg = os.path.join(folder, os.path.basename(path))
            jxl = jpeg + ".jxl"
            if not os.path.exists(jxl):
                print("not kept: %s" % jpeg)
                continue
            rebuilt = os.path.join(work, "rebuilt.jpg")
            rebuild.append(seconds(["djxl", "--num_threads=1", jxl, rebuilt]))
            if digest(rebuilt) != digest(jpeg):
                print("djxl does not rebuild %s byte for byte" % jpeg)
                return 1
            encode.append(seconds(["cjxl", "--num_threads=1", "--lossless_jpeg=1", jpeg,
                                   os.path.join(work, "cjxl.jxl")]))
            a, b = os.path.getsize(jpeg), os.path.getsize(jxl)
            jpeg_total, jxl_total = jpeg_total + a, jxl_total + b
            changes.append(100.0 * (b / a - 1.0))
    print("%d photos, %.1f megapixels; every .jxl rebuilt byte for byte by djxl" %
          (len(changes), megapixels))
    print("JPEG %d bytes, JPEG XL %d bytes: %+.1f %% in total, median %+.1f %% (from %+.1f to "
          "%+.1f %%)" % (jpeg_total, jxl_total, 100.0 * (jxl_total / jpeg_total - 1.0),
                         statistics.median(changes), min(changes), max(changes)))
    print("shrinkwell-cli --jobs 1 --lossless-jxl (transcode, box rewrite, stamp, rebuild and "
          "compare, write): median %.2f s of %d, %.3f s/MP" %
          (statistics.median(runs), len(runs), statistics.median(runs) / megapixels))
    print("libjxl's own parts, one thread: cjxl encode %.3f s/MP, djxl rebuild %.3f s/MP "
          "(process start included)" % (sum(encode) / megapixels, sum(rebuild) / megapixels))
    return 0


if __name__ == "__main__":
    sys.exit(main())
