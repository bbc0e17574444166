#!/usr/bin/env python3
"""Running again over a processed tree: the first run of shrinkwell-cli against a second run
with the same command, beside the photos and with --overwrite, and a dry run against the real
first run.

    bench/rerun.py [--rounds N] [--photos 24] [--scale 0.5]

The photos are compare.py's set of real photographs (Debian's wallpaper packages). Every
round copies them afresh (times kept), runs the command twice, and checks that the second
run printed no [DONE] or [ERROR] line and left every file's name, bytes and times as the
first run left them. Prints the median wall time of each and their ratio.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402  (the photo set and the build)

CLI = os.path.join(harness.BUILD, "src", "cli", "shrinkwell-cli")


def ensure_cli():
    harness.run(["cmake", "-S", harness.ROOT, "-B", harness.BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                stdout=subprocess.DEVNULL)
    harness.run(["cmake", "--build", harness.BUILD, "-j2", "--target", "shrinkwell-cli"], stdout=subprocess.DEVNULL)


def supports(option):
    return option in subprocess.run([CLI, "--help"], capture_output=True, text=True).stdout


def timed_run(args, tree):
    """(wall seconds, stdout lines) of one run over `tree`."""
    start = time.monotonic()
    proc = subprocess.run([CLI, "--quiet", *args, tree], capture_output=True, text=True)
    wall = time.monotonic() - start
    if proc.returncode != 0:
        raise RuntimeError("shrinkwell-cli failed (%d): %s" % (proc.returncode, proc.stderr))
    return wall, proc.stdout.splitlines()


def state(tree):
    """Every file's name, bytes and times under `tree`."""
    found = {}
    for dirpath, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(dirpath, name)
            info = os.lstat(path)
            with open(path, "rb") as f:
                found[path] = (f.read(), info.st_mtime_ns, info.st_ctime_ns, info.st_ino)
    return found


def fresh_tree(photos, work):
    tree = os.path.join(work, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    for path, _ in photos:
        shutil.copy2(path, tree)
    return tree


def bench_mode(photos, work, args, rounds):
    firsts, seconds = [], []
    for _ in range(rounds):
        tree = fresh_tree(photos, work)
        first, lines = timed_run(args, tree)
        done = sum(line.startswith("[DONE]") for line in lines)
        before = state(tree)
        second, lines = timed_run(args, tree)
        if any(line.startswith(("[DONE]", "[ERROR]")) for line in lines) or state(tree) != before:
            raise RuntimeError("the second run changed something: %s" % " ".join(args))
        firsts.append(first)
        seconds.append(second)
    return statistics.median(firsts), statistics.median(seconds), done


def bench_dry_run(photos, work, args, rounds):
    dry, real = [], []
    for _ in range(rounds):
        tree = fresh_tree(photos, work)
        before = state(tree)
        wall, dry_lines = timed_run(["--dry-run", *args], tree)
        if state(tree) != before:
            raise RuntimeError("the dry run changed the tree")
        dry.append(wall)
        wall, real_lines = timed_run(args, tree)
        if sorted(dry_lines) != sorted(real_lines):
            raise RuntimeError("the dry run's lines differ from the real run's")
        real.append(wall)
    return statistics.median(dry), statistics.median(real)


def main():
    args = harness.run_options(__doc__)
    ensure_cli()
    photos = harness.photo_set(args.photos)
    print("%d photos, %.1f megapixels, scale %s, %d cores, median of %d rounds"
          % (len(photos), sum(w * h for _, (w, h) in photos) / 1e6, args.scale, os.cpu_count(), args.rounds))
    common = ["--threshold", "1000", "--scale", args.scale]
    print("%-12s %8s %12s %12s %9s" % ("mode", "[DONE]", "first s", "second s", "ratio"))
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        for name, extra in (("beside", []), ("overwrite", ["--overwrite"])):
            first, second, done = bench_mode(photos, work, common + extra, args.rounds)
            print("%-12s %8d %12.3f %12.3f %8.1fx" % (name, done, first, second, first / second))
        if supports("--dry-run"):
            dry, real = bench_dry_run(photos, work, common, args.rounds)
            print("dry run %.3f s against the real run's %.3f s: %.2f" % (dry, real, dry / real))
        else:
            print("dry run: this shrinkwell-cli has no --dry-run")


if __name__ == "__main__":
    sys.exit(main())
