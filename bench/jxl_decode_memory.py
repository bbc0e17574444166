#!/usr/bin/env python3
"""The JPEG XL decoder's peak resident size against the memory estimate its header gives.

Usage: bench/jxl_decode_memory.py

Makes, once, into bench/photos/jxl-memory/ (never committed), JPEG XL files with Debian's
cjxl 0.7 from the first bench photo stretched by ImageMagick: at 8000 x 6000 a lossy file
(quality 75), a lossless one and a JPEG recompressed without loss; at 4000 x 3000 the kinds
that make libjxl hold more: lossy modular, photon noise, an alpha (lossy and lossless) and a
two-frame RGBA animation (lossy and lossless). Then decoder_memory_probe decodes each in a
process of its own (one thread, as the tool decodes) and prints the rise of its peak
resident size beside the estimate (EstimateDecodeMemory's decoder_bytes), both in MiB and in
bytes a pixel; "UNDER" marks an estimate below the peak.

Needs: the build in build/, ImageMagick (convert), libjxl-tools (cjxl).
"""
import os
import subprocess

import harness

LARGE = "8000x6000"
FEATURES = "4000x3000"


def make(folder):
    """The files to decode, made where missing; answers their paths."""
    # The set as the other scripts left it: making it again would pull it from under them.
    photo = os.path.join(harness.ROOT, "bench", "photos", "set", "p02.jpg")
    if not os.path.exists(photo):
        photo = harness.photo_set(3)[2][0]
    sources = {
        "large.jpg": ["convert", photo, "-resize", LARGE + "!", "-quality", "95"],
        "features.png": ["convert", photo, "-resize", FEATURES + "!"],
    }
    for name, cmd in sources.items():
        if not os.path.exists(os.path.join(folder, name)):
            harness.run(cmd + [os.path.join(folder, name)])
    alpha = os.path.join(folder, "alpha.png")
    if not os.path.exists(alpha):
        harness.run(["convert", os.path.join(folder, "features.png"), "(", "-size", FEATURES,
                     "gradient:", ")", "-alpha", "off", "-compose", "copy_opacity",
                     "-composite", alpha])
    animation = os.path.join(folder, "animation.gif")
    if not os.path.exists(animation):
        features = os.path.join(folder, "features.png")
        harness.run(["convert", features, "(", features, "-flop", ")", "-loop", "0", animation])
    files = [
        ("lossy-8000.jxl", "large.jpg", ["-j", "0", "-q", "75"]),
        ("lossless-8000.jxl", "large.jpg", ["-j", "0", "-d", "0", "-e", "3"]),
        ("recompressed-8000.jxl", "large.jpg", ["-j", "1"]),
        ("modular-4000.jxl", "features.png", ["-q", "75", "-m", "1"]),
        ("noise-4000.jxl", "features.png", ["-q", "75", "--photon_noise=ISO3200"]),
        ("alpha-4000.jxl", "alpha.png", ["-q", "75"]),
        ("alpha-lossless-4000.jxl", "alpha.png", ["-d", "0", "-e", "2"]),
        ("animation-4000.jxl", "animation.gif", ["-d", "1"]),
        ("animation-lossless-4000.jxl", "animation.gif", ["-d", "0", "-e", "2"]),
    ]
    paths = []
    for name, source, options in files:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            harness.run(["cjxl", os.path.join(folder, source), path, "--num_threads=4",
                         *options], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        paths.append(path)
    return paths


def main():
    harness.run(["cmake", "--build", harness.BUILD, "--target", "decoder_memory_probe"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    folder = os.path.join(harness.ROOT, "bench", "photos", "jxl-memory")
    os.makedirs(folder, exist_ok=True)
    paths = make(folder)
    os.chdir(folder)
    harness.run([harness.probe("decoder_memory_probe"), *(os.path.basename(p) for p in paths)])


if __name__ == "__main__":
    main()
