#!/usr/bin/env python3
"""--target SCORE on real photographs, and the JPEG encoder against libjpeg-turbo at equal
SSIMULACRA2.

    bench/target_quality.py [--photos 24] [--scales 0.5,1] [--targets 70,80,90]
                            [--encoder-photos 10] [--no-target] [--no-encoder]
    bench/target_quality.py --curves DIR [--photos 24] [--scales 0.5,1] [--targets 70,80,90]

The photos are harness.photo_set's. For each scale and target it runs shrinkwell-cli
--target over the set (every photo handled: -t 1000) and a plain run, and prints, per
photo, the quality, the encodes and the score of the written file twice: by the engine's
scorer (score_probe) and by libjxl's tool (/work/shared/tools/ssimulacra2/run, when present)
against the engine's reduction (encoder_probe prepare), with their difference. Then the one
fixed quality that meets the same target on the worst photo (the largest quality the
search chose, raised while any photo falls short at it), its total bytes against the
target's, the encodes per photo (mean, max) and the wall time against the plain run.

The encoder part encodes each reduced photo (scale 0.5) with the engine at qualities 50 to
95, progressive and baseline, and with libjpeg-turbo (optimised Huffman; simple progression
or one scan, each against its own kind) at qualities 20 to 100, and prints, per quality, our
total bytes against libjpeg-turbo's at the score each photo of ours reaches (its bytes
interpolated on the score between its two nearest qualities).

--curves DIR tries the search offline instead: each photo's score at every quality from 1 to
100 (score_curve_probe, kept in DIR/s<scale>/pNN.txt and made only where missing), then,
per quality, the median score over all the curves (what target_score.cpp's usual curve is
fitted to), and, per scale and target, the search run on the curves (target_search_probe):
the encodes per photo (mean, max, and the photos taking the most) and how far above the
lowest quality that meets it ends.

The engine's scorer's own processor time per megapixel is printed too (score_probe, the
original made ready and one distortion scored, best of 3).
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import harness

CLI = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")
ENCODER = harness.probe("encoder_probe")
CURVE = harness.probe("score_curve_probe")
SEARCH = harness.probe("target_search_probe")
SCORER = harness.probe("score_probe")
TOOL = "/work/shared/tools/ssimulacra2/run"


def tool_score(original, distorted):
    if not os.path.exists(TOOL):
        return None
    out = subprocess.run([TOOL, original, distorted], capture_output=True, text=True, check=True)
    return float(out.stdout.split()[-1])


def our_score(original, distorted):
    out = subprocess.run([SCORER, original, distorted], capture_output=True, text=True,
                         check=True, env=dict(os.environ, ROUNDS="1"))
    return float(out.stdout.split()[0])


def run_cli(folder, out, scale, extra):
    shutil.rmtree(out, ignore_errors=True)
    report = out + ".json"
    start = time.monotonic()
    subprocess.run([CLI, "-q", "-s", str(scale), "-t", "1000", "-o", out, "--report", report]
                   + extra + [folder], check=True, stdout=subprocess.DEVNULL)
    wall = time.monotonic() - start
    photos = {}
    with open(report) as f:
        for line in f:
            record = json.loads(line)
            if record.get("type") == "photo" and record.get("outcome") == "DONE":
                photos[os.path.basename(record["path"])] = record
    return photos, wall


def prepare(work, names, scale):
    """The engine's reduction of each photo at `scale`: {name: path of its PPM}."""
    def one(name):
        base = os.path.join(work, "%s-%s" % (name, scale))
        harness.run([ENCODER, "prepare", os.path.join(work, "set", name), str(scale), base],
                    stdout=subprocess.DEVNULL)
        return name, base + ".ppm"
    with ThreadPoolExecutor(4) as pool:
        return dict(pool.map(one, names))


def target_part(work, names, scales, targets):
    folder = os.path.join(work, "set")
    for scale in scales:
        plain, plain_wall = run_cli(folder, os.path.join(work, "plain"), scale, [])
        names = [n for n in names if n in plain]  # a photo passed by has no output to score
        reduced = prepare(work, names, scale)
        for target in targets:
            out = os.path.join(work, "t%d" % target)
            photos, wall = run_cli(folder, out, scale, ["--target", str(target)])
            print("\nscale %s, --target %d" % (scale, target))
            unreached = [n for n in names if n not in photos]
            if unreached:
                print("passed by, even quality 100 under the target: " + " ".join(unreached))
            all_names, names = names, [n for n in names if n in photos]
            print("photo   quality encodes  score(engine)  score(tool)  difference")
            worst_gap = 0.0
            with ThreadPoolExecutor(4) as pool:
                tools = dict(zip(names, pool.map(
                    lambda n: tool_score(reduced[n], os.path.join(out, n)), names)))
            for name in names:
                record = photos[name]
                ours = record["score"]
                tool = tools[name]
                gap = None if tool is None else ours - tool
                worst_gap = max(worst_gap, abs(gap or 0.0))
                print("%-8s %6d %7d %14.2f %12s %11s" % (
                    name, record["quality"], record["encodes"], ours,
                    "-" if tool is None else "%.2f" % tool,
                    "-" if gap is None else "%+.2f" % gap))
            encodes = [photos[n]["encodes"] for n in names]
            below = [n for n in names if photos[n]["score"] < target]
            target_bytes = sum(photos[n]["new_bytes"] for n in names)
            # The fixed quality: the largest the search chose, raised while a photo falls short.
            fixed = max(photos[n]["quality"] for n in names)
            while True:
                fixed_photos, _ = run_cli(folder, out + "-fixed", scale, ["--quality", str(fixed)])
                with ThreadPoolExecutor(4) as pool:
                    fixed_scores = list(pool.map(
                        lambda n: our_score(reduced[n], os.path.join(out + "-fixed", n)), names))
                if min(fixed_scores) >= target or fixed >= 100:
                    break
                fixed += 1
            fixed_bytes = sum(fixed_photos[n]["new_bytes"] for n in names)
            print("outputs under the target (engine's score): %d; largest engine-tool difference "
                  "%.2f" % (len(below), worst_gap))
            print("bytes: target %d, fixed quality %d %d: %.1f %% fewer" % (
                target_bytes, fixed, fixed_bytes, 100.0 * (1 - target_bytes / fixed_bytes)))
            print("encodes per photo: mean %.2f, max %d" % (statistics.mean(encodes), max(encodes)))
            print("wall time: %.2f s against %.2f s plain: %.2f x" % (wall, plain_wall,
                                                                      wall / plain_wall))
            names = all_names


def encode(reduced, out, variant, quality, keys=()):
    text = subprocess.run([ENCODER, "encode", reduced, out, variant, "q=%d" % quality] + list(keys),
                          capture_output=True, text=True, check=True,
                          env=dict(os.environ, ROUNDS="1")).stdout
    return int(text.split()[0]), out + ".ppm"


def curve(reduced, work, variant, qualities, keys=()):
    """[(quality, bytes, score)] of one photo."""
    points = []
    for q in qualities:
        size, decoded = encode(reduced, os.path.join(work, "%s-%d" % (variant, q)), variant, q,
                               keys)
        points.append((q, size, our_score(reduced, decoded)))
    return points


def bytes_at(points, score):
    """libjpeg-turbo's bytes at `score`, interpolated between its two nearest qualities."""
    points = sorted(points, key=lambda p: p[2])
    for (q1, b1, s1), (q2, b2, s2) in zip(points, points[1:]):
        if s1 <= score <= s2 and s2 > s1:
            return b1 + (b2 - b1) * (score - s1) / (s2 - s1)
    return None


def encoder_part(work, names):
    ours_q = list(range(50, 96, 5))
    theirs_q = list(range(20, 101, 5))
    reduced = prepare(work, names, 0.5)
    kinds = [("progressive", "plan", [], "libjpeg-progressive"),
             ("baseline", "plan", ["prog=0"], "libjpeg")]
    for kind, ours_variant, keys, theirs_variant in kinds:
        def one(name):
            folder = tempfile.mkdtemp(dir=work)
            return (curve(reduced[name], folder, ours_variant, ours_q, keys),
                    curve(reduced[name], folder, theirs_variant, theirs_q))
        with ThreadPoolExecutor(4) as pool:
            results = list(pool.map(one, names))
        print("\n%s: our bytes against libjpeg-turbo's at equal SSIMULACRA2 (scale 0.5)" % kind)
        print("quality  our bytes  libjpeg-turbo  ratio  worst photo")
        for i, q in enumerate(ours_q):
            ours_total = theirs_total = 0.0
            worst = 0.0
            for ours, theirs in results:
                _, size, score = ours[i]
                matched = bytes_at(theirs, score)
                if matched is None:
                    continue
                ours_total += size
                theirs_total += matched
                worst = max(worst, size / matched)
            print("%7d %10d %14d %6.3f %12.3f" % (q, ours_total, theirs_total,
                                                  ours_total / theirs_total, worst))


def scorer_speed(work, names):
    reduced = prepare(work, names[:1], 1)[names[0]]
    _, decoded = encode(reduced, os.path.join(work, "speed"), "default", 75)
    out = subprocess.run([SCORER, reduced, decoded], capture_output=True, text=True,
                         check=True).stdout.split()
    with open(reduced, "rb") as f:
        f.readline()
        width, height = map(int, f.readline().split())
    print("scorer: %.3f s processor time at %.2f MP: %.3f s per megapixel" % (
        float(out[1]), width * height / 1e6, float(out[1]) / (width * height / 1e6)))


def read_curve(path):
    """{quality: score} of a curve score_curve_probe printed."""
    with open(path) as f:
        return {int(q): float(score) for q, _, score in (line.split() for line in f)}


def curves_part(folder, names, scales, targets):
    paths = {}
    jobs = []
    for scale in scales:
        os.makedirs(os.path.join(folder, "s%s" % scale), exist_ok=True)
        for name in names:
            path = os.path.join(folder, "s%s" % scale, name.replace(".jpg", ".txt"))
            paths[scale, name] = path
            if not os.path.exists(path):
                jobs.append((scale, name, path))

    def make(job):
        scale, name, path = job
        with open(path + ".part", "w") as out:
            harness.run([CURVE, os.path.join(harness.ROOT, "bench", "photos", "set", name),
                         scale, "1", "100"], stdout=out)
        os.rename(path + ".part", path)
    with ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        list(pool.map(make, jobs))
    curves = [read_curve(p) for p in paths.values()]
    print("median score over %d curves, by quality" % len(curves))
    print(" ".join("%d:%.1f" % (q, statistics.median(c[q] for c in curves))
                   for q in range(5, 101)))
    for scale in scales:
        for target in targets:
            files = [paths[scale, n] for n in names]
            out = subprocess.run([SEARCH, str(target)] + files, capture_output=True, text=True,
                                 check=True).stdout.split("\n")
            rows = [line.split() for line in out if line]
            encodes = [int(r[2]) for r in rows]
            above = [int(r[1]) - int(r[4]) for r in rows if int(r[1])]
            most = max(encodes)
            worst = [os.path.basename(r[0])[:-4] for r in rows if int(r[2]) == most]
            under = [r for r in rows if int(r[1]) and float(r[3]) < target]
            print("scale %s, target %d: encodes mean %.2f, max %d (%s); qualities above the "
                  "lowest that meets: mean %.2f, max %d; under the target %d" % (
                      scale, target, statistics.mean(encodes), most, " ".join(worst),
                      statistics.mean(above), max(above), len(under)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--photos", type=int, default=24)
    parser.add_argument("--scales", default="0.5,1")
    parser.add_argument("--targets", default="70,80,90")
    parser.add_argument("--encoder-photos", type=int, default=10)
    parser.add_argument("--no-target", action="store_true")
    parser.add_argument("--no-encoder", action="store_true")
    parser.add_argument("--curves", metavar="DIR")
    args = parser.parse_args()
    photos = harness.photo_set(args.photos)
    names = [os.path.basename(p) for p, _ in photos]
    if args.curves:
        curves_part(args.curves, names, args.scales.split(","),
                    [int(t) for t in args.targets.split(",")])
        return
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(os.path.join(harness.ROOT, "bench", "photos", "set"),
                        os.path.join(work, "set"))
        scorer_speed(work, names)
        if not args.no_target:
            target_part(work, names, [float(s) for s in args.scales.split(",")],
                        [int(t) for t in args.targets.split(",")])
        if not args.no_encoder:
            encoder_part(work, names[:args.encoder_photos])


if __name__ == "__main__":
    main()
