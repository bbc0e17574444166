#!/usr/bin/env python3
"""How far the JPEG default's settings can go on real photographs before a photo looks worse
than it did with today's sequential quality-75 file ("before" of bench/jpeg_encoder.py).

    bench/encoder_frontier.py [--scales 0.5,0.25] [--photos 24] [--per-photo] [--bands]

--per-photo encodes every photo with each of CHOICES (encoder_probe keys: the default's tables
moved together, and the trellis at the default's tables) and prints, for limits of 0, 1 and
1.5 % on both scores, the bytes saved when each photo takes its smallest choice within the
limit, and the medians that gives. The choice knows the photo's scores, which the encoder
cannot: it is an upper bound for settings chosen per photo.

--bands encodes with each table band 15 % coarser (luma in seven bands of u + v, chroma in
four) and each dead zone a little wider, one at a time, and solves a linear program over
them: the most bytes saved at the worse of the scales, with every photo within 1 % of before
on both scores and each score's mean ratio to before no higher than the default's. It prints
the answer for steps within 15 % and 32 % of today's, each change in units of its single step
(a band: 1.15 times its steps per unit; a zone: its own widening per unit). Sums of single
changes are the optimistic side: measure an answer with encoder_probe before trusting it.

Needs what bench/jpeg_encoder.py needs, and python3-scipy for --bands.
"""
import os
import statistics
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import harness
import jpeg_encoder

CHOICES = [["lq=78", "rc=76"], [], ["lq=74", "rc=72"], ["lq=72", "rc=70"], ["lq=70", "rc=68"],
           ["lq=67", "rc=65"], ["tl=0.08"]]
BANDS = [["lb=%d:1.15" % g] for g in range(7)] + [["cb=%d:1.15" % g] for g in range(4)] + [
    ["zq=0.9"], ["zb=0.6"], ["zr=0.4"], ["zc=1.1"]]


def encode_all(work, names, settings):
    """{setting: [(bytes, ms, butteraugli, SSIMULACRA) per photo]}; settings are key lists."""
    results = {}
    with ThreadPoolExecutor(2) as pool:
        for keys in settings:
            variant = "plan" if keys else "default"
            results[tuple(keys)] = list(pool.map(
                lambda n: jpeg_encoder.measure(work, n, variant, keys), names))
    return results


def per_photo(before, results):
    for limit in (0.0, 0.01, 0.015):
        chosen = []
        for i, b in enumerate(before):
            fits = [r[i] for r in results.values()
                    if r[i][2] <= b[2] * (1 + limit) and r[i][3] <= b[3] * (1 + limit)]
            chosen.append(min(fits) if fits else results[()][i])
        def change(m):
            return jpeg_encoder.ratio(statistics.median(c[m] for c in chosen),
                                      statistics.median(b[m] for b in before))
        print("each photo within %4.1f %%: bytes %s, butteraugli median %s, SSIMULACRA median %s"
              % (100 * limit,
                 jpeg_encoder.ratio(sum(c[0] for c in chosen), sum(b[0] for b in before)),
                 change(2), change(3)))


def linear_program(by_scale):
    """by_scale: [(before, default, [perturbed per BANDS])] per scale."""
    try:
        import numpy as np
        from scipy.optimize import linprog
    except ImportError:
        sys.exit("--bands needs SciPy for this Python (Debian: apt-get install python3-scipy)")
    rows, bounds_of_rows, objective = [], [], []
    for before, default, perturbed in by_scale:
        total = sum(b[0] for b in before)
        objective.append((np.array([sum(p[i][0] - d[0] for i, d in enumerate(default)) / total
                                    for p in perturbed]),
                          sum(d[0] for d in default) / total - 1))
        for m in (2, 3):
            for i, b in enumerate(before):
                rows.append([(p[i][m] - default[i][m]) / b[m] for p in perturbed])
                bounds_of_rows.append(0.01 - (default[i][m] / b[m] - 1))
            rows.append([sum((p[i][m] - d[m]) / b[m] for i, (b, d) in
                             enumerate(zip(before, default))) for p in perturbed])
            bounds_of_rows.append(0.0)
    n = len(BANDS)
    a = [r + [0.0] for r in rows]
    b = list(bounds_of_rows)
    for gradient, start in objective:  # t >= saving at each scale
        a.append(list(gradient) + [-1.0])
        b.append(-start)
    for trust in (1.0, 2.0):
        answer = linprog([0.0] * n + [1.0], A_ub=a, b_ub=b,
                         bounds=[(-trust, trust)] * n + [(None, None)])
        if answer.status != 0:
            print("steps within %.0f %%: no answer (%s)" % (100 * (1.15 ** trust - 1),
                                                            answer.message))
            continue
        x = answer.x[:n]
        print("steps within %.0f %%: predicted bytes %s; %s" % (
            100 * (1.15 ** trust - 1),
            ", ".join("%+.1f %%" % (100 * (s + g @ x)) for g, s in objective),
            " ".join("%s %+.2f" % (k[0].split(":")[0] if ":" in k[0] else k[0].split("=")[0], v)
                     for k, v in zip(BANDS, x))))


def main():
    parser = jpeg_encoder.photo_options(__doc__)
    parser.add_argument("--per-photo", action="store_true")
    parser.add_argument("--bands", action="store_true")
    args = parser.parse_args()
    if not (args.per_photo or args.bands):
        parser.error("give --per-photo, --bands or both")
    jpeg_encoder.ensure_tools()
    if args.bands and not os.path.exists("/usr/lib/python3/dist-packages/scipy"):
        harness.run(["apt-get", "install", "-y", "-qq", "python3-scipy"])
    os.environ["ROUNDS"] = "1"  # encoder_probe: one encode each, no timing wanted here
    photos = harness.photo_set(args.photos)
    by_scale = []
    for scale in (float(s) for s in args.scales.split(",")):
        print("\nscale %g: %d photos" % (scale, len(photos)))
        with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
            names = jpeg_encoder.prepare(photos, scale, work)
            with ThreadPoolExecutor(2) as pool:
                before = list(pool.map(lambda n: jpeg_encoder.measure(work, n, "libjpeg"), names))
            settings = ([[]] + ([k for k in CHOICES if k] if args.per_photo else [])
                        + (BANDS if args.bands else []))
            results = encode_all(work, names, settings)
        if args.per_photo:
            per_photo(before, {k: v for k, v in results.items() if list(k) in CHOICES})
        if args.bands:
            by_scale.append((before, results[()], [results[tuple(k)] for k in BANDS]))
    if args.bands:
        print()
        linear_program(by_scale)


if __name__ == "__main__":
    sys.exit(main())
