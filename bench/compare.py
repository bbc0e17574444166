#!/usr/bin/env python3
"""Side-by-side benchmark of shrinkwell-cli against the limit probe, vipsthumbnail and
ImageMagick on real photographs.

    bench/compare.py [--rounds N] [--scales 0.5,0.25] [--photos 24]

The photos are the JPEG photographs of Debian's wallpaper packages (mate-backgrounds,
plasma-workspace-wallpapers), fetched with `apt-get download` into bench/photos/ and never
committed: every JPEG of at least 2 megapixels, the largest variant of each wallpaper.

For each tool and scale it prints the median wall time over the rounds, photos per second,
the ratio to the limit probe, the peak memory, the output bytes and the mean PSNR against
an exact area average of the full-size photo. Every tool writes the same output sizes
(width and height times the scale, truncated) at JPEG quality 75.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

from harness import BUILD, ROOT, photo_set, probe, run, timed


def ensure_tools():
    need = {"vipsthumbnail": "libvips-tools", "mogrify": "imagemagick", "/usr/bin/time": "time"}
    missing = [pkg for tool, pkg in need.items() if shutil.which(tool) is None]
    if missing:
        run(["apt-get", "update", "-qq"])
        run(["apt-get", "install", "-y", "-qq", *missing], stdout=subprocess.DEVNULL)
    run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], stdout=subprocess.DEVNULL)
    run(["cmake", "--build", BUILD, "-j2", "--target", "shrinkwell-cli", "limit_probe", "quality_probe"],
        stdout=subprocess.DEVNULL)


def scaled(size, scale):
    f = struct.unpack("f", struct.pack("f", scale))[0]  # the engine holds the scale as a float
    return int(size[0] * f), int(size[1] * f)


def tools(photos, scale, work):
    """name -> (prepare(out_dir) -> list of commands, output path of photo i in out_dir)."""
    cli = os.path.join(BUILD, "src", "cli", "shrinkwell-cli")
    limit_probe = probe("limit_probe")
    files = [p for p, _ in photos]
    names = [os.path.basename(p) for p in files]
    groups = {}
    for path, size in photos:
        groups.setdefault(scaled(size, scale), []).append(path)

    def shrinkwell(jobs, *extra):
        def prepare(out):
            for f in files:  # it writes beside the photos: give it its own copies
                os.link(f, os.path.join(out, os.path.basename(f)))
            return [[cli, "--quiet", "--threshold", "1000", "--scale", str(scale), "--jobs", str(jobs), *extra, out]]
        return prepare, lambda out, i: os.path.join(out, names[i] + ".small.jpg")

    def vips(streams):
        def prepare(out):
            cmds = [[] for _ in range(streams)]
            load = [0] * streams
            for (w, h), paths in sorted(groups.items(), key=lambda g: -len(g[1]) * g[0][0] * g[0][1]):
                s = load.index(min(load))
                load[s] += len(paths) * w * h
                cmds[s].append(["vipsthumbnail", "--size", "%dx%d!" % (w, h),
                                "-o", os.path.join(out, "%s.jpg[Q=75,strip]"), *paths])
            return [["sh", "-c", " && ".join(" ".join("'%s'" % a for a in c) for c in cs)]
                    for cs in cmds if cs]
        return prepare, lambda out, i: os.path.join(out, names[i])

    def mogrify(out):
        return [["mogrify", "-path", out, "-scale", "%g%%" % (scale * 100), "-quality", "75", *files]]

    return {
        "limit probe": (lambda out: [[limit_probe, str(scale), out, *files]], lambda out, i: os.path.join(out, names[i])),
        "shrinkwell-cli": shrinkwell(os.cpu_count()),
        "shrinkwell-cli --jobs 1": shrinkwell(1),
        "shrinkwell-cli --memory 112": shrinkwell(os.cpu_count(), "--memory", "112"),
        "vipsthumbnail x1": vips(1),
        "vipsthumbnail x2": vips(2),
        "mogrify -scale": (mogrify, lambda out, i: os.path.join(out, names[i])),
    }


def psnr(original, output):
    q = probe("quality_probe")
    return float(subprocess.run([q, original, output], check=True, capture_output=True, text=True).stdout)


def bench_scale(photos, scale, rounds):
    print("\nscale %g: %d photos, %.1f megapixels" % (scale, len(photos), sum(w * h for _, (w, h) in photos) / 1e6))
    with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "bench", "photos")) as work:
        results = {}
        for name, (prepare, output_of) in tools(photos, scale, work).items():
            walls, peaks = [], []
            for r in range(rounds):
                out = os.path.join(work, "%s-%d" % (name.replace(" ", "_"), r))
                os.makedirs(out)
                wall, peak = timed(prepare(out))
                walls.append(wall)
                peaks.append(peak)
            outputs = [output_of(out, i) for i in range(len(photos))]
            size = sum(os.path.getsize(o) for o in outputs)
            quality = statistics.mean(psnr(p, o) for (p, _), o in zip(photos, outputs))
            results[name] = (statistics.median(walls), max(peaks), size, quality)
        ref = [subprocess.run([probe("quality_probe"), "--reference", p, str(scale)],
                              check=True, capture_output=True, text=True).stdout.split() for p, _ in photos]
    limit = results["limit probe"][0]
    print("%-26s %9s %9s %9s %10s %12s %9s" % ("tool", "median s", "photos/s", "x limit", "peak MiB", "output bytes", "PSNR dB"))
    for name, (wall, peak, size, quality) in results.items():
        print("%-26s %9.2f %9.2f %9.2f %10.1f %12d %9.2f" % (name, wall, len(photos) / wall, wall / limit,
                                                          peak / 1024, size, quality))
    print("%-26s %9s %9s %9s %10s %12d %9.2f" % ("exact average, full decode", "", "", "", "",
                                                 sum(int(b) for _, b in ref), statistics.mean(float(p) for p, _ in ref)))
    ours = results["shrinkwell-cli"][0]
    vips_best = min(results["vipsthumbnail x1"][0], results["vipsthumbnail x2"][0])
    print("shrinkwell-cli: %.2f x the limit, %.2f x faster than vipsthumbnail (better of x1, x2), "
          "%.1f %% fewer bytes than vipsthumbnail x1"
          % (ours / limit, vips_best / ours, 100 * (1 - results["shrinkwell-cli"][2] / results["vipsthumbnail x1"][2])))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--scales", default="0.5,0.25")
    parser.add_argument("--photos", type=int, default=24)
    args = parser.parse_args()
    ensure_tools()
    photos = photo_set(args.photos)
    print("%d cores; %s" % (os.cpu_count(), subprocess.run(["uname", "-m"], capture_output=True, text=True).stdout.strip()))
    for scale in (float(s) for s in args.scales.split(",")):
        bench_scale(photos, scale, args.rounds)


if __name__ == "__main__":
    sys.exit(main())
