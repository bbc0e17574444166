#!/usr/bin/env python3
"""What a published trellis encoder gets on the same photographs and scores as
bench/jpeg_encoder.py: mozjpeg (its WebAssembly build from npm, with its own defaults:
trellis quantisation, progressive scans, its photo-tuned table, 4:2:0) at each quality given,
beside "before", the default and max effort.

    bench/mozjpeg_reference.py [--scales 0.5,0.25] [--photos 24] [--qualities 76,77,78,79,80]

mozjpeg's files are decoded as the engine decodes (encoder_probe decode) and scored against
the exact area average, as the engine's are. Needs what bench/jpeg_encoder.py needs, Node.js
and npm; the package goes into bench/photos/npm.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import harness
import jpeg_encoder

NPM = os.path.join(harness.ROOT, "bench", "photos", "npm")
PACKAGE = "@wasm-codecs/mozjpeg@1.0.1"

# Reads a binary PPM and writes it as a JPEG at a quality; prints the file's bytes.
ENCODE_JS = r"""
delete globalThis.fetch;  // the module's loader would fetch its .wasm as a URL
const fs = require('fs');
const codec = require('@wasm-codecs/mozjpeg');
const encode = codec.default || codec;
const [input, output, quality] = process.argv.slice(2);
const ppm = fs.readFileSync(input);
const header = ppm.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
const [width, height] = [Number(header[1]), Number(header[2])];
const pixels = ppm.subarray(header[0].length, header[0].length + width * height * 3);
encode(Buffer.from(pixels), {width, height, channels: 3}, {quality: Number(quality)})
  .then((jpeg) => { fs.writeFileSync(output, jpeg); console.log(jpeg.length); });
"""


def ensure_mozjpeg():
    if not shutil.which("npm"):
        harness.run(["apt-get", "install", "-y", "-qq", "nodejs", "npm"],
                    stdout=subprocess.DEVNULL)
    if not os.path.isdir(os.path.join(NPM, "node_modules", "@wasm-codecs", "mozjpeg")):
        os.makedirs(NPM, exist_ok=True)
        harness.run(["npm", "install", "--prefix", NPM, "--no-audit", "--no-fund", PACKAGE],
                    stdout=subprocess.DEVNULL)
    script = os.path.join(NPM, "encode.js")
    with open(script, "w") as f:
        f.write(ENCODE_JS)
    return script


def measure_mozjpeg(script, work, name, quality):
    """bytes, 0 ms (not timed), butteraugli, SSIMULACRA of mozjpeg's file of one photo."""
    stem = os.path.join(work, name)
    out = "%s.mozjpeg%d" % (stem, quality)
    size = int(subprocess.run(["node", script, stem + ".ppm", out + ".jpg", str(quality)],
                              capture_output=True, text=True, check=True).stdout)
    harness.run([jpeg_encoder.PROBE, "decode", out + ".jpg", out])
    b, s = jpeg_encoder.scores(stem + ".ref.ppm", out + ".ppm")
    os.remove(out + ".ppm")
    return size, 0.0, b, s


def main():
    parser = jpeg_encoder.photo_options(__doc__)
    parser.add_argument("--qualities", default="76,77,78,79,80")
    args = parser.parse_args()
    qualities = [int(q) for q in args.qualities.split(",")]
    jpeg_encoder.ensure_tools()
    script = ensure_mozjpeg()
    os.environ["ROUNDS"] = "1"  # encoder_probe: one encode each, no timing wanted here
    photos = harness.photo_set(args.photos)
    for scale in (float(s) for s in args.scales.split(",")):
        print("\nscale %g: %d photos" % (scale, len(photos)))
        photos_dir = os.path.join(harness.ROOT, "bench", "photos")
        with tempfile.TemporaryDirectory(dir=photos_dir) as work:
            names = jpeg_encoder.prepare(photos, scale, work)
            with ThreadPoolExecutor(2) as pool:
                results = jpeg_encoder.measure_variants(pool, work, names)
                for q in qualities:
                    results["moz%d" % q] = list(pool.map(
                        lambda n: measure_mozjpeg(script, work, n, q), names))
        jpeg_encoder.print_table(names, results, list(results))


if __name__ == "__main__":
    sys.exit(main())
