#!/usr/bin/env python3
"""What keeping the originals in the Trash costs: shrinkwell-cli --overwrite against
--overwrite --trash over the same photos.

    bench/trash_cost.py [--rounds N] [--photos 24] [--scale 0.5]

The photos are compare.py's set of real photographs (Debian's wallpaper packages). Every
round copies them afresh and runs both commands, each on its own copy, in alternating order.
The home trash is a folder of the bench's own on the photos' volume (HOME and XDG_DATA_HOME
point there), so each original is hard-linked into it and the user's own Trash is never
touched. After every --trash run each photo's original must be in that trash, byte for byte.
Prints the median wall time of each and their ratio.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402  (the photo set and the build)
import rerun  # noqa: E402  (building the tool, fresh trees)


def timed_run(args, tree, home):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
    start = time.monotonic()
    proc = subprocess.run([rerun.CLI, "--quiet", *args, tree], capture_output=True, text=True, env=env)
    wall = time.monotonic() - start
    if proc.returncode != 0:
        raise RuntimeError("shrinkwell-cli failed (%d): %s" % (proc.returncode, proc.stderr))
    return wall


def check_trash(photos, home):
    """Every original is in the trash, with its .trashinfo."""
    trash = os.path.join(home, "data", "Trash")
    kept = set()
    for name in os.listdir(os.path.join(trash, "files")):
        if not os.path.exists(os.path.join(trash, "info", name + ".trashinfo")):
            raise RuntimeError("%s has no .trashinfo" % name)
        with open(os.path.join(trash, "files", name), "rb") as f:
            kept.add(f.read())
    for path, _ in photos:
        with open(path, "rb") as f:
            if f.read() not in kept:
                raise RuntimeError("the original of %s is not in the Trash" % path)


def main():
    args = harness.run_options(__doc__)
    rerun.ensure_cli()
    photos = harness.photo_set(args.photos)
    print("%d photos, %.1f megapixels, scale %s, %d cores, median of %d rounds"
          % (len(photos), sum(w * h for _, (w, h) in photos) / 1e6, args.scale, os.cpu_count(), args.rounds))
    common = ["--threshold", "1000", "--scale", args.scale, "--overwrite"]
    walls = {"overwrite": [], "overwrite --trash": []}
    with tempfile.TemporaryDirectory(dir=os.path.join(harness.ROOT, "bench", "photos")) as work:
        for round_ in range(args.rounds):
            order = list(walls) if round_ % 2 == 0 else list(reversed(walls))
            for mode in order:
                home = tempfile.mkdtemp(dir=work)
                tree = rerun.fresh_tree(photos, os.path.join(work, "t"))
                extra = ["--trash"] if mode.endswith("--trash") else []
                walls[mode].append(timed_run(common + extra, tree, home))
                if extra:
                    check_trash(photos, home)
    plain = statistics.median(walls["overwrite"])
    trash = statistics.median(walls["overwrite --trash"])
    print("%-20s %10s" % ("mode", "median s"))
    print("%-20s %10.3f" % ("overwrite", plain))
    print("%-20s %10.3f" % ("overwrite --trash", trash))
    print("ratio --trash / without: %.3f" % (trash / plain))


if __name__ == "__main__":
    sys.exit(main())
