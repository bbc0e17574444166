#!/usr/bin/env python3
"""What an undo costs against the run it undoes: shrinkwell-cli --overwrite --trash over
a tree of photos, then --undo of its report.

    bench/undo_cost.py [--rounds 3] [--photos 5000] [--size 4000x3000] [--jobs 6]

The photos are made by the tests' make_photo (a detailed picture; ten of them, each copied
to every tenth name, over 50 folders), the size of a camera's by default. Every round makes
the tree afresh and flushes it to disk, times the run, flushes again (so that the undo does
not pay for the run's writes still on their way), and times the undo. The home trash is a
folder of the bench's own on the photos' volume (HOME and XDG_DATA_HOME point there), so the
originals are hard-linked into it and the user's own Trash is never touched. After every undo
each photo must be its original byte for byte and the trash must be empty. Prints the median
wall time of each and their ratio.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402  (the build)
import rerun  # noqa: E402  (building the tool)

MAKE_PHOTO = os.path.join(harness.BUILD, "tests", "support", "make_photo")
FOLDERS = 50
KINDS = 10


def options():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--photos", type=int, default=5000)
    parser.add_argument("--size", default="4000x3000")
    parser.add_argument("--jobs", default="6")
    return parser.parse_args()


def make_tree(work, count, width, height):
    """The tree under work/tree; answers {path: sha256 of its bytes}."""
    kinds = []
    for k in range(KINDS):
        path = os.path.join(work, "kind%d.jpg" % k)
        if not os.path.exists(path):
            harness.run([MAKE_PHOTO, path, str(width + 8 * k), str(height)])
        with open(path, "rb") as f:
            kinds.append((path, hashlib.sha256(f.read()).hexdigest()))
    tree = os.path.join(work, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    digests = {}
    for i in range(count):
        folder = os.path.join(tree, "f%02d" % (i % FOLDERS))
        os.makedirs(folder, exist_ok=True)
        source, digest = kinds[i % KINDS]
        path = os.path.join(folder, "p%05d.jpg" % i)
        shutil.copyfile(source, path)
        digests[path] = digest
    return tree, digests


def timed(args, env):
    os.sync()
    start = time.monotonic()
    proc = subprocess.run([rerun.CLI, "--quiet", *args], capture_output=True, text=True, env=env)
    wall = time.monotonic() - start
    if proc.returncode != 0:
        raise RuntimeError("shrinkwell-cli %s failed (%d): %s" % (" ".join(args), proc.returncode, proc.stderr))
    return wall, proc.stdout


def check_undone(digests, trash):
    for path, digest in digests.items():
        with open(path, "rb") as f:
            if hashlib.sha256(f.read()).hexdigest() != digest:
                raise RuntimeError("%s is not its original after the undo" % path)
    for part in ("files", "info"):
        if os.listdir(os.path.join(trash, part)):
            raise RuntimeError("the trash's %s/ is not empty after the undo" % part)


def main():
    args = options()
    width, height = (int(v) for v in args.size.split("x"))
    rerun.ensure_cli()
    harness.run(["cmake", "--build", harness.BUILD, "-j2", "--target", "make_photo"], stdout=subprocess.DEVNULL)
    print("%d photos of %dx%d in %d folders, --jobs %s, %d cores, median of %d rounds"
          % (args.photos, width, height, FOLDERS, args.jobs, os.cpu_count(), args.rounds))
    runs, undos = [], []
    os.makedirs(os.path.join(harness.ROOT, "bench", "photos"), exist_ok=True)
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        home = os.path.join(work, "home")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
        report = os.path.join(work, "report.jsonl")
        for round_ in range(args.rounds):
            tree, digests = make_tree(work, args.photos, width, height)
            run, _ = timed(["--jobs", args.jobs, "--threshold", "1000", "--scale", "0.5", "--overwrite",
                            "--trash", "--recursive", "--report", report, tree], env)
            undo, log = timed(["--jobs", args.jobs, "--undo", report], env)
            if not log.rstrip().endswith("undo: %d restored, 0 removed, 0 left, 0 failed" % args.photos):
                raise RuntimeError("the undo did not restore every photo: %s" % log.splitlines()[-1])
            check_undone(digests, os.path.join(home, "data", "Trash"))
            runs.append(run)
            undos.append(undo)
            print("round %d: run %.2f s, undo %.2f s (%.3f)" % (round_ + 1, run, undo, undo / run))
    run, undo = statistics.median(runs), statistics.median(undos)
    print("median: run %.2f s, undo %.2f s; the undo takes %.3f of the run's time (%.2f ms a photo)"
          % (run, undo, undo / run, undo * 1000 / args.photos))


if __name__ == "__main__":
    main()
