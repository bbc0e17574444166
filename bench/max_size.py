#!/usr/bin/env python3
"""--max-size on real photographs: whether every written file keeps within the limit and how
close it comes, what the quality search costs in wall time, and whether choosing the quality
per photo looks better than one quality for all at the same bytes.

    bench/max_size.py [--sizes 200K,500K,1M] [--scales 1,0.5] [--photos 24] [--rounds 3]
                      [--jobs 2] [--cli PATH] [--build DIR] [--no-look]

The photos are compare.py's set (Debian's wallpaper photographs). Every run writes into a
fresh folder of its own (--output) with --threshold 1000, --jobs (2) and a --report, which gives
each photo's outcome, bytes and, under a limit, the quality chosen. The shrinkwell-cli
timed is a copy of --cli taken at the start, so that a rebuild cannot change it under a run.
For each scale and each SIZE:

  fit       the run with --max-size SIZE: photos written, passed by because no quality down
            to 40 fits, passed by for another reason; every written file's bytes on disk
            against SIZE, and the chosen qualities.
  matched   the fixed quality Q (40 to 75, the range the limit chooses from) whose run with
            --quality Q and no limit has total bytes nearest the limited run's, over the
            photos the limited run wrote. Runs at fixed qualities are made once per scale and
            kept: besides the match they give each photo's file size at each quality.
  encodes   how many encodes the search made: the engine's search (photo/size_limit.cpp)
            replayed on those sizes (a limited file is its fixed-quality file plus the marker's
            " max=BYTES"); it must end on the quality the report names, and the script says
            so when it does not.
  time      rounds interleaved in rotating order: no limit, each SIZE, each matched --quality
            Q; medians. "+enc s" is what the encodes beyond the first add if spread over the
            jobs: their count per photo times that photo's encoder processor time at quality
            75 (encoder_probe encode ... default, best of 3), summed, divided by --jobs.
  look      butteraugli (3-norm) and SSIMULACRA (libjxl-devtools) of the limited run's files
            and of the matched run's, on the photos both wrote, each decoded the engine's way
            and scored against the exact area average of the full-size photo at the same sides
            (encoder_probe prepare/decode, as bench/jpeg_encoder.py scores). A photo's score at
            a quality is computed once and reused: the same quality at the same sides is the
            same pixels whichever run wrote it.

Columns of the table (one row per SIZE and scale; printed, then again as Markdown):

  written, passed, other   photos written / passed by the limit / passed for another reason
                           or failed (the same in every run, e.g. a photo with trailing data)
  over                     written files larger than SIZE (must be 0)
  bytes/limit              median of a written file's bytes over SIZE
  lowered                  written files whose quality the limit lowered below 75, and
  lowered bytes/limit      the median of their bytes over SIZE (how close the search comes)
  q                        median chosen quality (the lowest in parentheses)
  encodes                  mean encodes per photo the limit handled (written or passed by)
  no limit s, limit s      median wall seconds without and with the limit
  x                        limit s / no limit s (the goal: at most 1.5 at scale 0.5)
  fixed s                  median wall seconds of the matched --quality Q run
  +enc s                   the extra encodes' expected share of the wall time (see "time")
  fixed Q, fixed bytes     the matched quality, and its total bytes against the limited run's
  butteraugli, SSIMULACRA  median and worst (highest) photo, limited / fixed

Needs: libjxl-devtools (butteraugli_main, ssimulacra_main; installed when missing), time;
encoder_probe and shrinkwell-cli, built into --build (default build/) unless --cli is given.
"""
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import harness
import jpeg_encoder

MIN_QUALITY = 40  # kMinLimitQuality, shrink_settings.h
CEILING = 75  # the JPEG default quality, where the search starts
LOG_GROWTH_PER_STEP = 0.035  # kLogGrowthPerStep, photo/size_limit.cpp


def options():
    parser = jpeg_encoder.photo_options(__doc__)
    parser.set_defaults(scales="1,0.5")
    parser.add_argument("--sizes", default="200K,500K,1M")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--cli", help="the shrinkwell-cli to measure (default: built in --build)")
    parser.add_argument("--build", default=harness.BUILD)
    parser.add_argument("--no-look", action="store_true")
    return parser.parse_args()


def ensure_tools(args):
    if not all(shutil.which(t) for t in ("butteraugli_main", "ssimulacra_main")):
        harness.run(["apt-get", "install", "-y", "-qq", "libjxl-devtools"], stdout=subprocess.DEVNULL)
    harness.BUILD = args.build  # harness.probe() looks there
    targets = ["encoder_probe"] + ([] if args.cli else ["shrinkwell-cli"])
    harness.run(["cmake", "-S", harness.ROOT, "-B", args.build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                stdout=subprocess.DEVNULL)
    harness.run(["cmake", "--build", args.build, "-j2", "--target", *targets], stdout=subprocess.DEVNULL)
    return args.cli or os.path.join(args.build, "src", "cli", "shrinkwell-cli")


def parse_size(text):
    """Bytes of "200K", "1M" or "5000", K and M being 1024s, as --max-size reads them."""
    unit = {"K": 1024, "M": 1024 * 1024}.get(text[-1].upper(), 1)
    return int(float(text[:-1] if unit > 1 else text) * unit)


class Runner:
    """Runs shrinkwell-cli over the photo set into fresh folders under `work`."""

    def __init__(self, cli, photos_dir, work, jobs):
        self.cli, self.photos_dir, self.work, self.jobs = cli, photos_dir, work, jobs
        self.count = 0

    def run(self, scale, extra):
        """(wall seconds, {photo name: report record}, output folder) of one run."""
        self.count += 1
        out = os.path.join(self.work, "run%04d" % self.count)
        report = out + ".jsonl"
        wall, _ = harness.timed([[self.cli, "--quiet", "--jobs", str(self.jobs), "--threshold", "1000",
                                  "--scale", str(scale), "--output", out, "--report", report,
                                  *extra, self.photos_dir]])
        with open(report) as f:
            lines = [json.loads(line) for line in f]
        os.remove(report)
        records = {os.path.basename(r["path"]): r for r in lines if r["type"] == "photo"}
        return wall, records, out


class FixedRuns:
    """Runs at --quality Q without a limit at one scale, made once each and kept."""

    def __init__(self, runner, scale):
        self.runner, self.scale, self.runs = runner, scale, {}

    def at(self, quality):
        if quality not in self.runs:
            _, records, out = self.runner.run(self.scale, ["--quality", str(quality)])
            self.runs[quality] = records, out
        return self.runs[quality][0]

    def size(self, name, quality):
        return self.at(quality)[name]["new_bytes"]

    def total(self, names, quality):
        return sum(self.size(n, quality) for n in names)


def written(records):
    return sorted(n for n, r in records.items() if r["outcome"] == "DONE")


def over_limit(record):
    return record["outcome"] == "PASS" and record.get("pass_reason") == "over_size_limit"


def measure_fit(records, limit):
    """Written and passed photos, and how close the written files come to the limit (bytes
    on disk)."""
    names = written(records)
    sizes = [os.path.getsize(records[n]["output_path"]) for n in names]
    passed = [r for r in records.values() if over_limit(r)]
    for r in passed:
        if not r.get("detail", "").startswith("it cannot be made "):
            raise RuntimeError("%s passed by without saying why: %r" % (r["path"], r))
    qualities = [records[n]["quality"] for n in names]
    lowered = [s / limit for n, s in zip(names, sizes) if records[n]["quality"] < CEILING]
    return {
        "written": len(names), "passed": len(passed), "other": len(records) - len(names) - len(passed),
        "over": sum(s > limit for s in sizes),
        "fill": statistics.median(s / limit for s in sizes) if sizes else float("nan"),
        "lowered": len(lowered),
        "lowered fill": statistics.median(lowered) if lowered else float("nan"),
        "q": "%g (%d)" % (statistics.median(qualities), min(qualities)) if qualities else "-",
        "bytes": sum(sizes),
    }


def search_tries(size_at, limit):
    """The qualities the engine's search tries for one photo, and the one it ends on (0 when
    none fits): SearchQuality of photo/size_limit.cpp, step for step."""
    floor = min(CEILING, MIN_QUALITY)
    log_size, tried = {}, []
    fits = too_big = 0

    def attempt(quality):
        nonlocal fits, too_big
        size = size_at(quality)
        tried.append(quality)
        log_size[quality] = math.log(max(size, 1))
        if size <= limit:
            fits = quality
        else:
            too_big = quality

    attempt(CEILING)
    log_limit = math.log(limit)
    bisect, last_end = False, 0
    while (too_big > floor) if fits == 0 else (too_big - fits > 1):
        if fits == 0:
            growth = LOG_GROWTH_PER_STEP
            if len(log_size) >= 2:
                (q0, s0), (q1, s1) = sorted(log_size.items())[:2]
                growth = max(0.005, (s1 - s0) / (q1 - q0))
            step = int(math.ceil((log_size[too_big] - log_limit) / growth))
            nxt = min(max(too_big - step, floor), too_big - 1)
        elif bisect:
            nxt = fits + (too_big - fits) // 2
        else:
            low, high = log_size[fits], log_size[too_big]
            share = (log_limit - low) / (high - low) if high > low else 0.5
            nxt = min(max(fits + int(math.floor(share * (too_big - fits))), fits + 1), too_big - 1)
        attempt(nxt)
        end = 1 if fits == nxt else 2
        bisect = fits != 0 and end == last_end and not bisect
        last_end = end
    return tried, fits


def measure_encodes(records, limit, fixed):
    """{photo: encodes} for every photo the limit handled, by replaying the search on the
    fixed runs' sizes; and the photos where the replay ends elsewhere than the run did."""
    marker = len(" max=%d" % limit)  # what the limit adds to the file's marker
    encodes, disagree = {}, []
    for name, record in sorted(records.items()):
        if record["outcome"] != "DONE" and not over_limit(record):
            continue
        tried, fits = search_tries(lambda q: fixed.size(name, q) + marker, limit)
        encodes[name] = len(tried)
        ended_there = fits == record.get("quality", 0)
        if not ended_there or (fits and fixed.size(name, fits) + marker != record["new_bytes"]):
            disagree.append(name)
    return encodes, disagree


def match_quality(records, fixed):
    """The fixed quality from 40 to 75 whose total bytes over the photos the limited run
    wrote are nearest that run's total (total bytes rise with the quality: halving)."""
    names = written(records)
    target = sum(records[n]["new_bytes"] for n in names)
    low, high = MIN_QUALITY, CEILING  # the least quality whose total reaches the target
    while low < high:
        mid = (low + high) // 2
        if fixed.total(names, mid) >= target:
            high = mid
        else:
            low = mid + 1
    candidates = [q for q in (low - 1, low) if q >= MIN_QUALITY]
    return min(candidates, key=lambda q: abs(fixed.total(names, q) - target))


def measure_time(runner, scale, variants, rounds):
    """{variant: median wall seconds}, rounds interleaved in rotating order so that the
    machine's drift weighs on every variant alike. `variants`: {name: extra arguments}."""
    walls = {name: [] for name in variants}
    order = list(variants)
    for r in range(rounds):
        for name in order[r % len(order):] + order[:r % len(order)]:
            wall, _, out = runner.run(scale, variants[name])
            walls[name].append(wall)
            shutil.rmtree(out)
    return {name: statistics.median(w) for name, w in walls.items()}


def prepare(photos, scale, work, jobs):
    """Per photo: the exact area average at the engine's sides (NAME.ref.ppm) and the
    encoder's processor ms at quality 75 on the engine's reduction."""
    probe = harness.probe("encoder_probe")

    def one(path):
        stem = os.path.join(work, os.path.splitext(os.path.basename(path))[0])
        harness.run([probe, "prepare", path, str(scale), stem])
        line = subprocess.run([probe, "encode", stem + ".ppm", stem + ".enc", "default"],
                              capture_output=True, text=True, check=True).stdout.split()
        for leftover in (stem + ".ppm", stem + ".enc.ppm", stem + ".enc.jpg"):
            os.remove(leftover)
        return os.path.basename(path), float(line[1])

    with ThreadPoolExecutor(jobs) as pool:
        return dict(pool.map(one, [p for p, _ in photos]))


class Scores:
    """butteraugli and SSIMULACRA of output files against NAME.ref.ppm in `work`, once for
    each photo and quality (the same pixels whichever run wrote them)."""

    def __init__(self, work, jobs):
        self.work, self.jobs, self.known = work, jobs, {}

    def of(self, files):
        """files: {photo: (quality, path)}; answers {photo: (butteraugli, SSIMULACRA)}."""
        todo = {(n, q): path for n, (q, path) in files.items() if (n, q) not in self.known}

        def one(item):
            (name, quality), path = item
            stem = os.path.join(self.work, "%s.q%d" % (os.path.splitext(name)[0], quality))
            harness.run([harness.probe("encoder_probe"), "decode", path, stem])
            ref = os.path.join(self.work, os.path.splitext(name)[0] + ".ref.ppm")
            result = jpeg_encoder.scores(ref, stem + ".ppm")
            os.remove(stem + ".ppm")
            return (name, quality), result

        with ThreadPoolExecutor(self.jobs) as pool:
            self.known.update(pool.map(one, todo.items()))
        return {n: self.known[(n, q)] for n, (q, _) in files.items()}


def measure_look(records, fixed, quality, scores):
    """Medians and worst photo of both scores, the limited run against the matched fixed
    run, on the photos both wrote."""
    fixed_records = fixed.at(quality)
    names = [n for n in written(records) if fixed_records[n]["outcome"] == "DONE"]
    limited = scores.of({n: (records[n]["quality"], records[n]["output_path"]) for n in names})
    other = scores.of({n: (quality, fixed_records[n]["output_path"]) for n in names})
    look = {}
    for i, score in enumerate(("butteraugli", "ssimulacra")):
        a, b = [limited[n][i] for n in names], [other[n][i] for n in names]
        digits = 4 if i == 0 else 5
        look[score] = "%.*f / %.*f" % (digits, statistics.median(a), digits, statistics.median(b))
        look[score + " worst"] = "%.*f / %.*f" % (digits, max(a), digits, max(b))
    return look


def bench_scale(photos, scale, sizes, runner, work, args):
    """The table's rows for one scale."""
    def log(text):
        print("scale %g: %s" % (scale, text), file=sys.stderr, flush=True)

    limited = {size: runner.run(scale, ["--max-size", size])[1] for size in sizes}
    rows = {size: measure_fit(limited[size], parse_size(size)) for size in sizes}
    fixed = FixedRuns(runner, scale)
    for size in sizes:
        rows[size]["fixed q"] = match_quality(limited[size], fixed)
        encodes, disagree = measure_encodes(limited[size], parse_size(size), fixed)
        rows[size]["encodes per photo"] = encodes
        if disagree:
            log("%s: the replayed search ends elsewhere than the run for %s" % (size, ", ".join(disagree)))
        names = written(limited[size])
        rows[size]["fixed bytes"] = fixed.total(names, rows[size]["fixed q"])
    log("%d fixed-quality runs; timing %d rounds" % (len(fixed.runs), args.rounds))
    looks = os.path.join(work, "look-%g" % scale)
    os.makedirs(looks)
    encode_ms = prepare(photos, scale, looks, args.jobs)
    variants = {"no limit": [], **{size: ["--max-size", size] for size in sizes}}
    variants.update({"q%d" % rows[s]["fixed q"]: ["--quality", str(rows[s]["fixed q"])] for s in sizes})
    walls = measure_time(runner, scale, variants, args.rounds)
    scores = Scores(looks, args.jobs)
    for size in sizes:
        row = rows[size]
        extra_ms = sum((n - 1) * encode_ms[name] for name, n in row["encodes per photo"].items())
        row.update({"no limit s": walls["no limit"], "limit s": walls[size],
                    "x": walls[size] / walls["no limit"], "fixed s": walls["q%d" % row["fixed q"]],
                    "+enc s": extra_ms / 1000.0 / args.jobs})
        if not args.no_look:
            log("scoring %s" % size)
            row.update(measure_look(limited[size], fixed, row["fixed q"], scores))
    return rows


COLUMNS = ["size", "scale", "written", "passed", "other", "over", "bytes/limit", "lowered",
           "lowered bytes/limit", "q", "encodes", "no limit s", "limit s", "x", "fixed s", "+enc s",
           "fixed Q", "fixed bytes", "butteraugli median", "butteraugli worst", "SSIMULACRA median",
           "SSIMULACRA worst"]
LOOK_KEYS = ["butteraugli", "butteraugli worst", "ssimulacra", "ssimulacra worst"]


def row_cells(size, scale, row):
    encodes = row["encodes per photo"]
    fixed_bytes = "%+.1f %%" % (100.0 * (row["fixed bytes"] / row["bytes"] - 1.0)) if row["bytes"] else "-"
    values = [size, "%g" % scale, row["written"], row["passed"], row["other"], row["over"],
              "%.3f" % row["fill"] if row["written"] else "-", row["lowered"],
              "%.3f" % row["lowered fill"] if row["lowered"] else "-", row["q"],
              "%.2f" % (sum(encodes.values()) / max(len(encodes), 1)),
              "%.2f" % row["no limit s"], "%.2f" % row["limit s"], "%.2f" % row["x"],
              "%.2f" % row["fixed s"], "%.2f" % row["+enc s"], row["fixed q"], fixed_bytes]
    return [str(v) for v in values + [row.get(k, "-") for k in LOOK_KEYS]]


def print_tables(table):
    widths = [max(len(COLUMNS[i]), *(len(r[i]) for r in table)) for i in range(len(COLUMNS))]
    print("  ".join(c.rjust(w) for c, w in zip(COLUMNS, widths)))
    for r in table:
        print("  ".join(c.rjust(w) for c, w in zip(r, widths)))
    print("\n| " + " | ".join(COLUMNS) + " |")
    print("|" + "---|" * len(COLUMNS))
    for r in table:
        print("| " + " | ".join(r) + " |")


def main():
    args = options()
    cli = ensure_tools(args)
    photos = harness.photo_set(args.photos)
    photos_dir = os.path.dirname(photos[0][0])
    sizes = args.sizes.split(",")
    print("%d photos, %.1f megapixels, sizes %s, scales %s, --jobs %d, %d cores, median of %d rounds"
          % (len(photos), sum(w * h for _, (w, h) in photos) / 1e6, ", ".join(sizes), args.scales, args.jobs,
             os.cpu_count(), args.rounds), flush=True)
    table, goal = [], []
    with tempfile.TemporaryDirectory() as frozen, \
            tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        copy = os.path.join(frozen, "shrinkwell-cli")  # a rebuild of --cli cannot change it under a run
        shutil.copy2(cli, copy)
        if "--max-size" not in subprocess.run([copy, "--help"], capture_output=True, text=True).stdout:
            sys.exit("%s has no --max-size" % cli)
        runner = Runner(copy, photos_dir, work, args.jobs)
        for scale in (float(s) for s in args.scales.split(",")):
            rows = bench_scale(photos, scale, sizes, runner, work, args)
            table += [row_cells(size, scale, rows[size]) for size in sizes]
            if scale == 0.5:
                goal += ["%s %.2f%s" % (s, rows[s]["x"], "" if rows[s]["x"] <= 1.5 else " (missed)")
                         for s in sizes]
    print()
    print_tables(table)
    if goal:
        print("\ngoal, limit s at most 1.5 x no limit s at scale 0.5: " + ", ".join(goal))


if __name__ == "__main__":
    sys.exit(main())
