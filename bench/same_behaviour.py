#!/usr/bin/env python3
"""What the command-line tool prints and writes, recorded so that two builds can be compared
byte for byte: a change that is meant to keep the behaviour shows an empty diff.

    bench/same_behaviour.py [--build DIR] [--work DIR] > record.txt
    diff record-before.txt record-after.txt

A tree of generated photos (JPEG of several sizes and extension cases, a PNG, one under the
threshold, a text file named like a photo, a Motion Photo and an Ultra HDR photo, in nested
folders; made by tests/support's make_photo) is shrunk in eight option sets: beside, -o,
--overwrite --trash, --format webp -o, --keep-metadata -o, --long-side, --max-size and
--dry-run. Each set runs on a fresh copy of the tree, twice (the second run meets the first's
outputs and their stamps), then once more with other sizes asked for. Settings that are
refused (choices that do not go together) are run too, for their words on standard error.

For every run the record holds the exit status, standard output and standard error (times and
the work folder masked), and afterwards every file of the tree, the output folder and the Trash
with its size and SHA-256 (a .trashinfo's deletion date masked). One job, so that the lines come
in one order.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PHOTOS = [  # path, width, height, kind
    ("a.jpg", 2400, 1800, "jpeg"),
    ("b.JPG", 3000, 2000, "jpeg"),
    ("c.jpeg", 900, 700, "jpeg"),
    ("d.png", 2200, 1500, "png"),
    ("e.jpg", 10, 10, "text"),
    ("sub/f.jpg", 2100, 2100, "jpeg"),
    ("sub/deep/g.jpg", 4000, 1000, "jpeg"),
    ("phone/motion.jpg", 2400, 1800, "motion-google"),
    ("phone/hdr.jpg", 2400, 1800, "ultrahdr"),
]

# name -> (options of the first two runs, options of the third); OUT is the output folder.
OPTION_SETS = [
    ("beside", ["-s", "0.5", "-r"], ["-s", "0.25", "-r"]),
    ("output", ["-s", "0.5", "-r", "-o", "OUT"], ["-s", "0.5", "-r", "-o", "OUT", "--fit", "1000x1000"]),
    ("overwrite-trash", ["-s", "0.5", "-r", "--overwrite", "--trash"], ["-s", "0.5", "-r", "--overwrite"]),
    ("webp", ["-s", "0.5", "-r", "--format", "webp", "-o", "OUT"], ["-s", "0.5", "-r", "--format", "webp", "-o", "OUT", "--quality", "60"]),
    ("keep-metadata", ["-s", "0.5", "-r", "--keep-metadata", "-o", "OUT"], ["-s", "0.5", "-r", "--keep-metadata", "--strip-gps", "-o", "OUT"]),
    ("long-side", ["--long-side", "1200", "-r"], ["--long-side", "1000", "-t", "0", "-r"]),
    ("max-size", ["-s", "0.5", "-r", "--max-size", "60K", "-o", "OUT"], ["-s", "0.5", "-r", "--max-size", "40K", "--max-size-shrink", "-o", "OUT"]),
    ("dry-run", ["-s", "0.5", "-r", "--dry-run"], ["-s", "0.5", "-r", "--dry-run", "--overwrite"]),
]

REFUSED = [
    ["--trash"],
    ["--strip-gps"],
    ["--max-size-shrink"],
    ["--long-side", "1000", "--fit", "100x100"],
    ["--overwrite", "--format", "webp"],
    ["--overwrite", "-o", "OUT"],
    ["--overwrite", "--max-size", "100K", "-e", "jpg|png"],
    ["--shard", "2/2"],
    ["-s", "0.01"],
    ["-t", "10"],
]

TIMES = [
    (re.compile(r"\d+(\.\d+)? ?(ms|s|秒|毫秒)\b"), "<time>"),
    (re.compile(r"DeletionDate=.*"), "DeletionDate=<date>"),
]


def mask(text, work):
    text = text.replace(work, "<work>")
    for pattern, replacement in TIMES:
        text = pattern.sub(replacement, text)
    return text


def make_tree(make_photo, tree):
    for path, width, height, kind in PHOTOS:
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        subprocess.run([make_photo, full, str(width), str(height), kind], check=True)
        os.utime(full, ns=(1_700_000_000_123_456_789, 1_700_000_000_123_456_789))


def files_of(folder, work):
    lines = []
    for top, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(top, name)
            data = open(path, "rb").read()
            if name.endswith(".trashinfo"):
                data = mask(data.decode(), work).encode()
            lines.append(f"  {os.path.relpath(path, work)} {len(data)} {hashlib.sha256(data).hexdigest()}")
    return lines


def run_cli(cli, options, tree, out, env, work):
    cmd = [cli, "-q", "-j", "1", *[out if o == "OUT" else o for o in options], tree]
    done = subprocess.run(cmd, capture_output=True, env=env)
    return [
        "$ shrinkwell-cli " + " ".join(cmd[1:]).replace(work, "<work>"),
        f"exit {done.returncode}",
        "stdout:",
        *("  " + line for line in mask(done.stdout.decode(errors="replace"), work).splitlines()),
        "stderr:",
        *("  " + line for line in mask(done.stderr.decode(errors="replace"), work).splitlines()),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--work", default="/tmp/shrinkwell-same-behaviour")
    args = parser.parse_args()
    cli = os.path.join(args.build, "src", "cli", "shrinkwell-cli")
    make_photo = os.path.join(args.build, "tests", "support", "make_photo")
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    pristine = os.path.join(work, "pristine")
    make_tree(make_photo, pristine)
    record = []
    for name, first, third in OPTION_SETS:
        base = os.path.join(work, name)
        tree, out, home = (os.path.join(base, part) for part in ("photos", "out", "home"))
        shutil.copytree(pristine, tree)
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), LANG="C.UTF-8")
        record.append(f"== {name}")
        for options in (first, first, third):
            record += run_cli(cli, options, tree, out, env, work)
            record += files_of(base, work)
        shutil.rmtree(base)
    record.append("== refused")
    env = dict(os.environ, HOME=work, LANG="C.UTF-8")
    for options in REFUSED:
        record += run_cli(cli, options, pristine, os.path.join(work, "out"), env, work)
    record += files_of(pristine, work)
    sys.stdout.write("\n".join(record) + "\n")


if __name__ == "__main__":
    main()
