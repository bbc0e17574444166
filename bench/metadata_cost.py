#!/usr/bin/env python3
"""What --keep-metadata costs: shrinkwell-cli without it, with it, and with --strip-gps too,
over the same real photographs, alternating; and what the outputs then carry.

    bench/metadata_cost.py [--rounds N] [--photos 24] [--scale 0.5]

The photos are compare.py's set (Debian's wallpaper packages): real photographs, most of
them with their camera's EXIF (maker notes, thumbnails, one with GPS, one with XMP and
IPTC). Every round runs each mode on a fresh copy of the set, in rotating order, writing
beside the photos. After each run with --keep-metadata every output is checked against its
photo with bench/probes/metadata_probe: the camera model kept, orientation 1, no thumbnail,
PixelXDimension and PixelYDimension equal to the sides the output decodes to, XMP and IPTC
kept where the photo had them, GPS kept or (with --strip-gps) gone. Prints the median wall
time and CPU time (user and system) of each mode, their ratios, the outputs' bytes, and the carry-over alone (read, fit and
write, timed by the probe per photo) as a share of the wall time.
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402  (the photo set and the build folder)
import rerun  # noqa: E402  (fresh trees)

CLI = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")
PROBE = harness.probe("metadata_probe")
MODES = {"without": [], "--keep-metadata": ["--keep-metadata"],
         "--keep-metadata --strip-gps": ["--keep-metadata", "--strip-gps"]}


def build():
    harness.run(["cmake", "-S", harness.ROOT, "-B", harness.BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                stdout=subprocess.DEVNULL)
    harness.run(["cmake", "--build", harness.BUILD, "-j2", "--target", "shrinkwell-cli", "metadata_probe"],
                stdout=subprocess.DEVNULL)


def facts(paths):
    out = subprocess.run([PROBE, "facts", *paths], capture_output=True, text=True, check=True).stdout
    table = {}
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) != 11:
            raise RuntimeError("exiv2 cannot read %s" % line)
        table[f[0]] = dict(model=f[1], orientation=f[2], thumbnail=f[3] == "1", pixel_x=f[4], pixel_y=f[5],
                           width=int(f[6]), height=int(f[7]), gps=int(f[8]), xmp=int(f[9]), iptc=int(f[10]))
    return table


def check(photos, tree, strip_gps):
    """Every output carries its photo's metadata, made true of it."""
    names = [os.path.basename(p) for p, _ in photos]
    before = facts([os.path.join(tree, n) for n in names])
    after = facts([os.path.join(tree, n + ".small.jpg") for n in names])
    for n in names:
        src, out = before[os.path.join(tree, n)], after[os.path.join(tree, n + ".small.jpg")]
        problems = []
        if out["model"] != src["model"]:
            problems.append("model %r, photo %r" % (out["model"], src["model"]))
        if out["thumbnail"]:
            problems.append("a thumbnail")
        if src["model"] != "-" and (out["orientation"] != "1" or out["pixel_x"] != str(out["width"])
                                    or out["pixel_y"] != str(out["height"])):
            problems.append("orientation %s, pixels %sx%s for %dx%d"
                            % (out["orientation"], out["pixel_x"], out["pixel_y"], out["width"], out["height"]))
        if (src["xmp"] > 0) != (out["xmp"] > 0) or (src["iptc"] > 0) != (out["iptc"] > 0):
            problems.append("XMP/IPTC %d/%d, photo %d/%d" % (out["xmp"], out["iptc"], src["xmp"], src["iptc"]))
        if out["gps"] != (0 if strip_gps else src["gps"]):
            problems.append("%d GPS entries, photo %d" % (out["gps"], src["gps"]))
        if problems:
            raise RuntimeError("%s: %s" % (n, "; ".join(problems)))


def output_bytes(photos, tree):
    return sum(os.path.getsize(os.path.join(tree, os.path.basename(p) + ".small.jpg")) for p, _ in photos)


def carry_seconds(photos, tree):
    """The carry-over alone: per photo, the median of 15 carries into its plain output."""
    total = 0.0
    for path, _ in photos:
        out = os.path.join(tree, os.path.basename(path) + ".small.jpg")
        proc = subprocess.run([PROBE, "time", path, out, "15"], capture_output=True, text=True, check=True)
        total += float(proc.stdout)
    return total


def main():
    args = harness.run_options(__doc__)
    build()
    photos = harness.photo_set(args.photos)
    table = facts([p for p, _ in photos])
    print("%d photos, %.1f megapixels, %d with a camera's EXIF (%d with a thumbnail, %d with GPS, %d with XMP, "
          "%d with IPTC), scale %s, %d cores, median of %d rounds"
          % (len(photos), sum(w * h for _, (w, h) in photos) / 1e6,
             sum(f["model"] != "-" for f in table.values()), sum(f["thumbnail"] for f in table.values()),
             sum(f["gps"] > 0 for f in table.values()), sum(f["xmp"] > 0 for f in table.values()),
             sum(f["iptc"] > 0 for f in table.values()), args.scale, os.cpu_count(), args.rounds))
    common = ["--quiet", "--threshold", "1000", "--scale", args.scale]
    walls = {mode: [] for mode in MODES}
    cpus = {mode: [] for mode in MODES}
    sizes = {}
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        modes = list(MODES)
        for round_ in range(args.rounds):
            for mode in modes[round_ % 3:] + modes[:round_ % 3]:
                tree = rerun.fresh_tree(photos, os.path.join(work, mode.replace(" ", "")))
                usage = resource.getrusage(resource.RUSAGE_CHILDREN)
                start = time.monotonic()
                subprocess.run([CLI, *common, *MODES[mode], tree], check=True, stdout=subprocess.DEVNULL)
                walls[mode].append(time.monotonic() - start)
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                cpus[mode].append(after.ru_utime + after.ru_stime - usage.ru_utime - usage.ru_stime)
                if MODES[mode]:
                    check(photos, tree, "--strip-gps" in MODES[mode])
                sizes[mode] = output_bytes(photos, tree)
        carry = carry_seconds(photos, os.path.join(work, "without", "tree"))
    plain = statistics.median(walls["without"])
    plain_cpu = statistics.median(cpus["without"])
    print("%-28s %10s %8s %12s %8s %14s" % ("mode", "median s", "ratio", "median CPU s", "ratio", "output bytes"))
    for mode in MODES:
        median, cpu = statistics.median(walls[mode]), statistics.median(cpus[mode])
        print("%-28s %10.3f %8.3f %12.3f %8.3f %14s"
              % (mode, median, median / plain, cpu, cpu / plain_cpu, format(sizes[mode], ",")))
    print("carry-over alone: %.1f ms for the %d photos (%.2f ms a photo), %.1f %% of the wall time "
          "without it on %d cores" % (carry * 1e3, len(photos), carry * 1e3 / len(photos),
                                     100 * carry / min(2, os.cpu_count()) / plain, min(2, os.cpu_count())))


if __name__ == "__main__":
    sys.exit(main())
