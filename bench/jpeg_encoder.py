#!/usr/bin/env python3
"""The JPEG encoder on real photographs: bytes and look of today's encoder, the engine's
default and its max effort, and the wall time of whole runs beside the limit probe.

    bench/jpeg_encoder.py [--scales 0.5,0.25] [--photos 24] [--rounds 5] [--no-time]
                          [--no-look] [--formats]

The photos are bench/compare.py's (Debian's wallpaper photographs, fetched with
`apt-get download` into bench/photos/). For each scale, every photo is reduced the engine's
way (encoder_probe prepare), and that reduction is encoded by

  before   libjpeg-turbo at quality 75, 4:2:0, optimised Huffman tables: the engine's
           encoder before its own DCT and quantisation;
  default  the engine's encoder, quality 75;
  max      the same at max effort;

and each result, decoded the engine's way, is scored against the exact area average of the
full-size photo (encoder_probe prepare writes it) with butteraugli (3-norm) and
SSIMULACRA, both from Debian's libjxl-devtools. It prints per photo and in total the bytes,
both scores and the encoder's processor time, then medians and ratios side by side.

The wall-time part runs whole shrinks the way bench/compare.py does, in alternating rounds:
the limit probe, shrinkwell-cli, and shrinkwell-cli --effort max; it prints medians and the
ratio to the limit.

--formats adds WebP, AVIF and JPEG XL: for each, the lowest quality whose butteraugli and SSIMULACRA medians are no higher
than the JPEG default's, found by halving the range of qualities, beside the chosen-format
default quality (src/engine/output_quality.h).

Needs: libjxl-devtools (butteraugli_main, ssimulacra_main), time; the build in build/.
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

ROOT = harness.ROOT
BUILD = harness.BUILD
PROBE = harness.probe("encoder_probe")
VARIANTS = ["before", "default", "max"]
PROBE_VARIANT = {"before": "libjpeg", "default": "default", "max": "max"}


def ensure_tools():
    missing = [t for t in ("butteraugli_main", "ssimulacra_main") if not shutil.which(t)]
    if missing:
        harness.run(["apt-get", "install", "-y", "-qq", "libjxl-devtools"], stdout=subprocess.DEVNULL)
    harness.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                stdout=subprocess.DEVNULL)
    harness.run(["cmake", "--build", BUILD, "-j2", "--target", "shrinkwell-cli", "limit_probe",
                 "encoder_probe"], stdout=subprocess.DEVNULL)


def scores(reference, decoded):
    """(butteraugli 3-norm, SSIMULACRA) of `decoded` against `reference`."""
    b = subprocess.run(["butteraugli_main", reference, decoded, "--pnorm", "3"],
                       capture_output=True, text=True, check=True).stdout.split()
    s = subprocess.run(["ssimulacra_main", reference, decoded],
                       capture_output=True, text=True, check=True).stdout.split()
    return float(b[-1]), float(s[-1])


def measure(work, name, variant, keys=()):
    """bytes, processor ms, butteraugli, SSIMULACRA of one encoding of one reduced photo."""
    stem = os.path.join(work, name)
    out = "%s.%s%s" % (stem, variant, "".join("_" + k for k in keys))
    line = subprocess.run([PROBE, "encode", stem + ".ppm", out, variant, *keys],
                          capture_output=True, text=True, check=True).stdout.split()
    b, s = scores(stem + ".ref.ppm", out + ".ppm")
    os.remove(out + ".ppm")
    return int(line[0]), float(line[1]), b, s


def prepare(photos, scale, work):
    names = [os.path.splitext(os.path.basename(p))[0] for p, _ in photos]
    with ThreadPoolExecutor(2) as pool:
        list(pool.map(lambda pn: harness.run([PROBE, "prepare", pn[0], str(scale),
                                              os.path.join(work, pn[1])]),
                      zip((p for p, _ in photos), names)))
    return names


def ratio(a, b):
    return "%+.1f %%" % (100.0 * (a / b - 1.0))


def print_table(names, results, variants):
    print("%-5s" % "photo" + "".join("  %9s %6s %7s" % (v + " B", "butt", "ssim") for v in variants))
    for i, name in enumerate(names):
        row = "%-5s" % name
        for v in variants:
            r = results[v][i]
            row += "  %9d %6.3f %7.5f" % (r[0], r[2], r[3])
        print(row)
    print()
    base = results[variants[0]]
    print("%-10s %12s %9s %12s %12s %9s %12s %13s %13s" % (
        "variant", "bytes", "vs first", "butt median", "vs first", "worst", "ssim median",
        "vs first", "worst"))
    for v in variants:
        r = results[v]
        total = sum(x[0] for x in r)
        mb = statistics.median(x[2] for x in r)
        ms = statistics.median(x[3] for x in r)
        worst_b = max(x[2] / y[2] for x, y in zip(r, base))
        worst_s = max(x[3] / y[3] for x, y in zip(r, base))
        print("%-10s %12d %9s %12.4f %12s %9s %12.5f %13s %13s" % (
            v, total, ratio(total, sum(x[0] for x in base)), mb,
            ratio(mb, statistics.median(x[2] for x in base)), ratio(worst_b, 1.0), ms,
            ratio(ms, statistics.median(x[3] for x in base)), ratio(worst_s, 1.0)))
    print("encoder processor time (sum over the photos, best of 3 each): " + ", ".join(
        "%s %.0f ms" % (v, sum(x[1] for x in results[v])) for v in variants))


def measure_variants(pool, work, names):
    """{variant: [measure() of each photo]} for before, the default and max effort."""
    return {v: list(pool.map(lambda n: measure(work, n, PROBE_VARIANT[v]), names))
            for v in VARIANTS}


def bench_look(photos, scale, formats):
    print("\nscale %g: %d photos" % (scale, len(photos)))
    with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "bench", "photos")) as work:
        names = prepare(photos, scale, work)
        with ThreadPoolExecutor(2) as pool:
            results = measure_variants(pool, work, names)
        print_table(names, results, VARIANTS)
        if formats:
            bench_formats(names, work, results["default"], pool_size=2)


def bench_formats(names, work, jpeg, pool_size):
    """WebP and AVIF: the lowest quality whose medians of both scores are no higher than the
    JPEG default's, found by halving the range of qualities, beside the chosen-format
    default qualities (output_quality.h)."""
    defaults = {}
    header = open(os.path.join(ROOT, "src", "engine", "output_quality.h")).read()
    for fmt, const in (("webp", "kWebpDefaultQuality"), ("avif", "kAvifDefaultQuality"),
                       ("jxl", "kJxlDefaultQuality")):
        defaults[fmt] = int(header.split(const + " = ")[1].split(";")[0])
    target_b = statistics.median(x[2] for x in jpeg)
    target_s = statistics.median(x[3] for x in jpeg)
    jpeg_bytes = sum(x[0] for x in jpeg)
    print("\nother formats against the JPEG default (%d bytes, butteraugli median %.4f, "
          "SSIMULACRA median %.5f):" % (jpeg_bytes, target_b, target_s))
    print("%-12s %12s %9s %12s %12s" % ("format", "bytes", "vs JPEG", "butt median", "ssim median"))
    with ThreadPoolExecutor(pool_size) as pool:
        for fmt, default in defaults.items():
            tried = {}

            def at(q):
                if q not in tried:
                    r = list(pool.map(lambda n: measure(work, n, fmt, ["q=%d" % q]), names))
                    tried[q] = (sum(x[0] for x in r), statistics.median(x[2] for x in r),
                                statistics.median(x[3] for x in r))
                return tried[q]

            low, high = 1, 100  # the answer lies in (low, high]
            while high - low > 1:
                mid = (low + high) // 2
                _, b, s = at(mid)
                if b <= target_b and s <= target_s:
                    high = mid
                else:
                    low = mid
            at(default)
            for q in sorted(tried):
                total, b, s = tried[q]
                mark = "   <- matches" if q == high else ""
                mark += "   <- default" if q == default else ""
                print("%-12s %12d %9s %12.4f %12.5f%s" % (
                    "%s q%d" % (fmt, q), total, ratio(total, jpeg_bytes), b, s, mark))


def bench_time(photos, scale, rounds):
    cli = os.path.join(BUILD, "src", "cli", "shrinkwell-cli")
    probe = harness.probe("limit_probe")
    files = [p for p, _ in photos]
    runs = {
        "limit probe": lambda out: [[probe, str(scale), out, *files]],
        "shrinkwell-cli": lambda out: shrink(cli, files, scale, out),
        "shrinkwell-cli --effort max": lambda out: shrink(cli, files, scale, out, "--effort", "max"),
    }
    walls = {name: [] for name in runs}
    with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "bench", "photos")) as work:
        for r in range(rounds):
            for name, make in runs.items():  # alternating, so drift hits every row alike
                out = os.path.join(work, "%s-%d" % (name.replace(" ", "_"), r))
                os.makedirs(out)
                walls[name].append(harness.timed(make(out))[0])
    limit = statistics.median(walls["limit probe"])
    print("\nscale %g, wall time, median of %d alternating rounds:" % (scale, rounds))
    print("%-28s %9s %9s" % ("run", "median s", "x limit"))
    for name, w in walls.items():
        print("%-28s %9.2f %9.2f" % (name, statistics.median(w), statistics.median(w) / limit))


def shrink(cli, files, scale, out, *extra):
    for f in files:  # it writes beside the photos: give it its own links
        os.link(f, os.path.join(out, os.path.basename(f)))
    return [[cli, "--quiet", "--threshold", "1000", "--scale", str(scale), *extra, out]]


def photo_options(doc):
    """A parser with the options the encoder scripts share: the scales and how many photos."""
    parser = argparse.ArgumentParser(description=doc,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--scales", default="0.5,0.25")
    parser.add_argument("--photos", type=int, default=24)
    return parser


def main():
    parser = photo_options(__doc__)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-time", action="store_true")
    parser.add_argument("--no-look", action="store_true")
    parser.add_argument("--formats", action="store_true")
    args = parser.parse_args()
    ensure_tools()
    photos = harness.photo_set(args.photos)
    for scale in (float(s) for s in args.scales.split(",")):
        if not args.no_look:
            bench_look(photos, scale, args.formats)
        if not args.no_time:
            bench_time(photos, scale, args.rounds)


if __name__ == "__main__":
    sys.exit(main())
