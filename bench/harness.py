"""What the benchmark scripts share: where the source tree and the build are, the probes'
paths, running and timing commands, the set of real photographs, and the options of a script
that times runs at one scale.

The photos are the JPEG photographs of Debian's wallpaper packages (mate-backgrounds,
plasma-workspace-wallpapers), fetched with `apt-get download` into bench/photos/ and never
committed: every JPEG of at least 2 megapixels, the largest variant of each wallpaper.
"""
import argparse
import os
import shutil
import struct
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
CACHE = os.path.join(ROOT, "bench", "photos", "wallpapers")
PACKAGES = ["mate-backgrounds", "plasma-workspace-wallpapers"]


def probe(name):
    """The built program of bench/probes/NAME.cpp (its target has the same name)."""
    return os.path.join(BUILD, "bench", "probes", name)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def jpeg_size(path):
    """(width, height) from the first SOF marker, or None for a file that is not a JPEG."""
    with open(path, "rb") as f:
        data = f.read(1 << 20)
    if data[:2] != b"\xff\xd8":
        return None
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            i += 1
            continue
        marker = data[i + 1]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return w, h
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        i += 2 + length
    return None


def photo_set(count):
    """The first `count` photos of the set (by path), copied to bench/photos/set/pNN.jpg;
    answers [(path, (width, height))], fetching the packages the first time."""
    os.makedirs(CACHE, exist_ok=True)
    for pkg in PACKAGES:
        root = os.path.join(CACHE, pkg)
        if not os.path.isdir(root):
            run(["apt-get", "download", pkg], cwd=CACHE, stdout=subprocess.DEVNULL)
            deb = [f for f in os.listdir(CACHE) if f.startswith(pkg + "_") and f.endswith(".deb")][0]
            run(["dpkg-deb", "-x", os.path.join(CACHE, deb), root])
    best = {}  # wallpaper -> (pixels, path, size)
    for dirpath, _, files in os.walk(CACHE):
        for name in files:
            if not name.lower().endswith((".jpg", ".jpeg")):
                continue
            path = os.path.join(dirpath, name)
            size = jpeg_size(path)
            if size is None or size[0] * size[1] < 2_000_000:
                continue
            key = dirpath.split("/contents/")[0] if "/contents/" in dirpath else path
            if key not in best or size[0] * size[1] > best[key][0]:
                best[key] = (size[0] * size[1], path, size)
    chosen = sorted(best.values(), key=lambda e: e[1])[:count]
    set_dir = os.path.join(ROOT, "bench", "photos", "set")
    shutil.rmtree(set_dir, ignore_errors=True)
    os.makedirs(set_dir)
    photos = []
    for i, (_, path, size) in enumerate(chosen):
        dest = os.path.join(set_dir, "p%02d.jpg" % i)
        shutil.copyfile(path, dest)
        photos.append((dest, size))
    return photos


def timed(cmds):
    """Runs the commands at once; answers (wall seconds, peak KiB summed over them)."""
    start = time.monotonic()
    procs = [subprocess.Popen(["/usr/bin/time", "-f", "%M", *c], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True) for c in cmds]
    peaks = []
    for p in procs:
        _, err = p.communicate()
        if p.returncode != 0:
            raise RuntimeError("failed: %s\n%s" % (" ".join(p.args), err))
        peaks.append(int(err.strip().splitlines()[-1]))
    return time.monotonic() - start, sum(peaks)


def run_options(doc):
    """The options of a script that times runs of the tool on these photos at one scale."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--photos", type=int, default=24)
    parser.add_argument("--scale", default="0.5")
    return parser.parse_args()
