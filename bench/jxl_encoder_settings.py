#!/usr/bin/env python3
"""libjxl's encoder settings against our JPEG at equal SSIMULACRA 2: what each gives.

Usage: bench/jxl_encoder_settings.py [--photos N] [--scale F] [--jobs N] [SETTING ...]

The same measure as bench/jxl_ssimulacra2.py (our JPEG at its default quality scores S
against the box reduction; the lowest quality whose JPEG XL scores at least S is found by
halving 1..100), with the JPEG XL made by Debian's cjxl 0.7 from that reduction under each
setting instead of by the tool: cjxl's --quality is the tool's mapping and its options are
the encoder's JXL_ENC_FRAME_SETTING_* values, so one build measures every setting. "tool"
is the tool's own --format jxl, to show that cjxl's e7 stands for it. For each setting:
the bytes in total and the median ratio against the JPEG, the qualities found, and the
encoding time per megapixel at the quality found (one thread, the median over the photos;
the machine is shared, so compare times within one run).

Settings (default: all): tool e7 e8 e9 epf0 epf3 gaborish0 modular fast1 resample2 noise400.

Needs: the build in build/ (shrinkwell-cli), ImageMagick (convert), libjxl-tools (cjxl, djxl),
the scorer named in bench/jxl_ssimulacra2.py.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import harness
import jxl_ssimulacra2 as equal

SETTINGS = {
    "tool": None,
    "e7": ["-e", "7"],
    "e8": ["-e", "8"],
    "e9": ["-e", "9"],
    "epf0": ["-e", "7", "--epf=0"],
    "epf3": ["-e", "7", "--epf=3"],
    "gaborish0": ["-e", "7", "--gaborish=0"],
    "modular": ["-e", "7", "--modular=1"],
    "fast1": ["-e", "7", "--faster_decoding=1"],
    "resample2": ["-e", "7", "--resampling=2"],
    "noise400": ["-e", "7", "--photon_noise=ISO400"],
}


class Trial:
    """One photo under one setting: its outputs by quality, with their encoding times."""

    def __init__(self, photo, name):
        self.photo = photo
        self.name = name
        self.dir = os.path.join(photo.dir, name)
        os.makedirs(self.dir, exist_ok=True)
        self.results = {}  # quality -> (bytes, score, seconds)

    def at(self, quality):
        if quality in self.results:
            return self.results[quality]
        if SETTINGS[self.name] is None:
            start = time.monotonic()
            size, got = self.photo.at(quality)
            self.results[quality] = (size, got, time.monotonic() - start)
            return self.results[quality]
        path = os.path.join(self.dir, "out.jxl")
        start = time.monotonic()
        equal.quiet(["cjxl", self.photo.ref, path, "-q", str(quality), "--num_threads=1",
                     *SETTINGS[self.name]])
        seconds = time.monotonic() - start
        decoded = os.path.join(self.dir, "out.png")
        equal.quiet(["djxl", path, decoded])
        self.results[quality] = (os.path.getsize(path), equal.score(self.photo.ref, decoded),
                                 seconds)
        return self.results[quality]


def lowest_reaching(trial, target):
    """The lowest quality whose score reaches the target, or None."""
    low, high = 0, 100  # the answer lies in (low, high]
    if trial.at(high)[1] < target:
        return None
    while high - low > 1:
        mid = (low + high) // 2
        if trial.at(mid)[1] >= target:
            high = mid
        else:
            low = mid
    return high


def measure(path, scale, work, names):
    photo = equal.Photo(path, scale, work)
    jpeg_bytes, target = photo.jpeg()
    width, height = (int(v) for v in subprocess.run(
        ["identify", "-format", "%w %h", photo.ref], capture_output=True, text=True,
        check=True).stdout.split())
    rows = {}
    for name in names:
        trial = Trial(photo, name)
        quality = lowest_reaching(trial, target)
        rows[name] = (quality, *(trial.at(quality) if quality else (None, None, None)))
    return photo.name, jpeg_bytes, width * height / 1e6, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--photos", type=int, default=24)
    parser.add_argument("--scale", type=float, default=0.5)
    parser.add_argument("--jobs", type=int, default=6, help="photos measured at once")
    parser.add_argument("settings", nargs="*", default=list(SETTINGS))
    args = parser.parse_args()
    unknown = [name for name in args.settings if name not in SETTINGS]
    if unknown:
        sys.exit("unknown settings: %s" % " ".join(unknown))
    # The set as another script left it, when it is whole: making it again would pull it
    # from under a script still running on it.
    folder = os.path.join(harness.ROOT, "bench", "photos", "set")
    photos = [(os.path.join(folder, "p%02d.jpg" % i), None) for i in range(args.photos)]
    if not all(os.path.exists(path) for path, _ in photos):
        photos = harness.photo_set(args.photos)
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        with ThreadPoolExecutor(args.jobs) as pool:
            rows = list(pool.map(lambda p: measure(p[0], args.scale, work, args.settings),
                                 photos))

    print("scale %g, %d photos; bytes at the score of our default JPEG\n" % (args.scale,
                                                                          len(rows)))
    print("%-10s %8s %9s %9s %13s %10s" % ("setting", "photos", "total", "median",
                                            "qualities", "s per MP"))
    for name in args.settings:
        found = [(jb, mp, r[name]) for _, jb, mp, r in rows if r[name][0] is not None]
        if not found:
            print("%-10s %8d  none reaches the JPEG's score" % (name, 0))
            continue
        jpeg_total = sum(jb for jb, _, _ in found)
        total = sum(r[1] for _, _, r in found)
        ratios = [r[1] / jb for jb, _, r in found]
        qualities = [r[0] for _, _, r in found]
        per_mp = statistics.median(r[3] / mp for _, mp, r in found)
        print("%-10s %5d/%-2d %+8.1f%% %+8.1f%% %6d to %-3d %10.3f" % (
            name, len(found), len(rows), 100 * (total / jpeg_total - 1),
            100 * (statistics.median(ratios) - 1), min(qualities), max(qualities), per_mp))
    print("\nper photo, bytes against the JPEG (quality found):")
    print("%-5s %6s %10s  %s" % ("photo", "MP", "JPEG B", "  ".join("%-13s" % n for n in
                                                                    args.settings)))
    for name, jb, mp, r in rows:
        cells = ["%+6.1f%% q%-4s" % (100 * (r[n][1] / jb - 1), r[n][0]) if r[n][0] else
                 "%-13s" % "none" for n in args.settings]
        print("%-5s %6.2f %10d  %s" % (name, mp, jb, "  ".join(cells)))


if __name__ == "__main__":
    main()
