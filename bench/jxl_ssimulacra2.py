#!/usr/bin/env python3
"""--format jxl bytes against our JPEG at equal SSIMULACRA 2.

Usage: bench/jxl_ssimulacra2.py [--photos N] [--scale F] [--jobs N]

For each bench photo at the scale (default 0.5): our JPEG at its default quality scores S
against the exact reduction; the lowest --quality whose JPEG XL output scores at least S is
found by halving the range 1..100, and the bytes of the two are compared. Prints each
photo's figures, then the totals and the median of the per-photo ratios, and, for scale, the
JPEG XL default quality's bytes and scores.

The reference for both is ImageMagick's `convert PHOTO -filter box -resize SCALE*100% ref.png`
(a box average, as our reduction is at 0.5), written with an sRGB chunk instead of the gAMA
and cHRM chunks ImageMagick writes otherwise, which the scorer reads as a pure 2.2 gamma; the
JPEG XL files are decoded with Debian's djxl before scoring. The scorer is libjxl's own SSIMULACRA 2 tool, which Debian 12 does not
package: /work/shared/tools/ssimulacra2/run or $SSIMULACRA2, for measuring only.

Needs: the build in build/ (shrinkwell-cli), ImageMagick (convert), libjxl-tools (djxl).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import harness

CLI = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")
SCORER = os.environ.get("SSIMULACRA2", "/work/shared/tools/ssimulacra2/run")


def quiet(cmd):
    """Runs a command whose notes (the tool's, ImageMagick's, djxl's) would drown the table;
    they are shown only when it fails."""
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("failed: %s\n%s" % (" ".join(cmd), done.stderr))


def score(reference, distorted):
    out = subprocess.run([SCORER, reference, distorted], capture_output=True, text=True, check=True)
    return float(out.stdout.split()[-1])


def shrink(folder, out, scale, *extra):
    """Runs the tool on the folder of one photo; answers the path of the one file written."""
    shutil.rmtree(out, ignore_errors=True)
    quiet([CLI, "-q", "-j", "1", "-t", "1000", "-s", str(scale), "-o", out, *extra, folder])
    written = os.listdir(out)
    if len(written) != 1:
        raise RuntimeError("%s: expected one output, found %s" % (out, written))
    return os.path.join(out, written[0])


class Photo:
    """One photo's work folder: its reference, and its JXL outputs by quality."""

    def __init__(self, path, scale, work):
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.scale = scale
        self.dir = os.path.join(work, self.name)
        self.folder = os.path.join(self.dir, "in")
        os.makedirs(self.folder)
        shutil.copyfile(path, os.path.join(self.folder, os.path.basename(path)))
        self.ref = os.path.join(self.dir, "ref.png")
        # Tagged sRGB, as the photos are: ImageMagick's own gAMA and cHRM chunks would have
        # the scorer read a pure 2.2 gamma, which a JPEG XL tagged sRGB then misses in the
        # shadows by more than its coding (p04 at quality 100: 71.7 against 92.9).
        quiet(["convert", path, "-filter", "box", "-resize", "%g%%" % (scale * 100),
               "-define", "png:exclude-chunks=gAMA,cHRM,bKGD", self.ref])
        self.jxl = {}  # quality -> (bytes, score)

    def jpeg(self):
        path = shrink(self.folder, os.path.join(self.dir, "jpeg"), self.scale)
        return os.path.getsize(path), score(self.ref, path)

    def at(self, quality):
        if quality not in self.jxl:
            path = shrink(self.folder, os.path.join(self.dir, "jxl"), self.scale,
                          "--format", "jxl", "--quality", str(quality))
            decoded = os.path.join(self.dir, "jxl.png")
            quiet(["djxl", path, decoded])
            self.jxl[quality] = (os.path.getsize(path), score(self.ref, decoded))
        return self.jxl[quality]


def measure(path, scale, work, default_quality):
    """(name, JPEG bytes, S, lowest quality reaching S or None, its bytes and score, the
    default quality's bytes and score)."""
    photo = Photo(path, scale, work)
    jpeg_bytes, target = photo.jpeg()
    low, high = 0, 100  # the answer lies in (low, high]
    if photo.at(high)[1] < target:
        high = None
    else:
        while high - low > 1:
            mid = (low + high) // 2
            if photo.at(mid)[1] >= target:
                high = mid
            else:
                low = mid
    match = photo.at(high) if high else (None, None)
    return (photo.name, jpeg_bytes, target, high, *match, *photo.at(default_quality))


def default_quality():
    header = open(os.path.join(harness.ROOT, "src", "engine", "output_quality.h")).read()
    return int(header.split("kJxlDefaultQuality = ")[1].split(";")[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--photos", type=int, default=24)
    parser.add_argument("--scale", type=float, default=0.5)
    parser.add_argument("--jobs", type=int, default=6, help="photos measured at once")
    args = parser.parse_args()
    for tool in (CLI, SCORER):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s" % tool)
    for tool in ("convert", "djxl"):
        if not shutil.which(tool):
            sys.exit("missing %s (apt-get install imagemagick libjxl-tools)" % tool)
    photos = harness.photo_set(args.photos)
    quality = default_quality()
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        with ThreadPoolExecutor(args.jobs) as pool:
            rows = list(pool.map(lambda p: measure(p[0], args.scale, work, quality), photos))

    print("scale %g, %d photos; SSIMULACRA 2 against the box reduction\n" % (args.scale, len(rows)))
    print("%-5s %10s %8s %5s %10s %8s %8s   %10s %8s" % (
        "photo", "JPEG B", "S", "JXL q", "JXL B", "score", "vs JPEG", "q%d B" % quality, "score"))
    ratios = []
    for name, jb, s, q, xb, xs, db, ds in rows:
        if q is None:
            print("%-5s %10d %8.3f  none reaches S even at 100" % (name, jb, s))
            continue
        ratios.append(xb / jb)
        print("%-5s %10d %8.3f %5d %10d %8.3f %+7.1f%%   %10d %8.3f" % (
            name, jb, s, q, xb, xs, 100 * (xb / jb - 1), db, ds))
    matched = [r for r in rows if r[3] is not None]
    jpeg_total = sum(r[1] for r in matched)
    jxl_total = sum(r[4] for r in matched)
    print("\nat equal score (%d photos): JPEG %d bytes, JPEG XL %d bytes: %+.1f %% in total, "
          "median %+.1f %% (from %+.1f to %+.1f %%); qualities %d to %d, median %g" % (
              len(matched), jpeg_total, jxl_total, 100 * (jxl_total / jpeg_total - 1),
              100 * (statistics.median(ratios) - 1), 100 * (min(ratios) - 1),
              100 * (max(ratios) - 1), min(r[3] for r in matched), max(r[3] for r in matched),
              statistics.median(r[3] for r in matched)))
    all_jpeg = sum(r[1] for r in rows)
    default_total = sum(r[6] for r in rows)
    print("JPEG XL default q%d: %d bytes, %+.1f %% against the JPEG's %d, median %+.1f %%; "
          "score median %.3f against the JPEG's %.3f, below it on %d of %d photos" % (
              quality, default_total, 100 * (default_total / all_jpeg - 1), all_jpeg,
              100 * (statistics.median(r[6] / r[1] for r in rows) - 1),
              statistics.median(r[7] for r in rows), statistics.median(r[2] for r in rows),
              sum(1 for r in rows if r[7] < r[2]), len(rows)))


if __name__ == "__main__":
    main()
