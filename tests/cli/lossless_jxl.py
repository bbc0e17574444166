"""--lossless-jxl and --restore-jpeg through the command-line tool, checked with readers we did
not write (djxl rebuilds every JPEG, exiftool reads the metadata):

  kill      kill -9 at random moments during --overwrite --lossless-jxl over 30 photos, 25
            times: every photo is its JPEG (its bytes) or a JPEG XL file that djxl rebuilds to
            them, never neither; a run to the end leaves only .jxl files, a second run writes
            nothing, and --restore-jpeg gives back every JPEG byte for byte with its time.
  metadata  exiftool reads Make, Model, DateTimeOriginal and GPS from the .jxl written, and no
            GPS with --strip-gps, whose rebuilt JPEG is the photo without its location.

lossless_jxl.py CLI MAKE_PHOTO CASE"""
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cli_helpers import fail, make_photo  # noqa: E402

CLI, MAKER, CASE = sys.argv[1], sys.argv[2], sys.argv[3]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def djxl_digest(path, work):
    out = os.path.join(work, "rebuilt.jpg")
    subprocess.run(["djxl", path, out], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return digest(out)


def snapshot(folder):
    return sorted((n, os.stat(os.path.join(folder, n)).st_mtime_ns, digest(os.path.join(folder, n)))
                  for n in os.listdir(folder))


def check_each_kept(folder, originals, work, moment):
    for stem, want in originals.items():
        jpeg, jxl = os.path.join(folder, stem + ".jpg"), os.path.join(folder, stem + ".jxl")
        has_jpeg = os.path.exists(jpeg) and digest(jpeg) == want
        has_jxl = os.path.exists(jxl) and djxl_digest(jxl, work) == want
        if not (has_jpeg or has_jxl):
            fail("%s: killed at %.3f s, neither its JPEG nor a JPEG XL file that rebuilds it" %
                 (stem, moment))
        if os.path.exists(jpeg) and not has_jpeg:
            fail("%s: its JPEG was changed" % stem)


def run(args, check=True):
    result = subprocess.run([CLI, "-q", *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        fail("%s: status %d\n%s" % (" ".join(args), result.returncode, result.stderr))
    return result


def kill_case(work):
    source = os.path.join(work, "source")
    os.makedirs(source)
    for i in range(30):
        make_photo(MAKER, os.path.join(source, "p%02d.jpg" % i), 640 + 8 * i, 480 + 4 * i)
    originals = {n[:-4]: digest(os.path.join(source, n)) for n in os.listdir(source)}
    times = {n: os.stat(os.path.join(source, n)).st_mtime_ns for n in os.listdir(source)}
    folder = os.path.join(work, "photos")
    shutil.copytree(source, folder)
    start = time.monotonic()
    run(["--overwrite", "--lossless-jxl", "--jobs", "2", folder])
    whole = time.monotonic() - start
    rng = random.Random(35)
    for attempt in range(25):
        shutil.rmtree(folder)
        shutil.copytree(source, folder)
        moment = rng.uniform(0.0, whole)
        proc = subprocess.Popen([CLI, "-q", "--overwrite", "--lossless-jxl", "--jobs", "2", folder],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(moment)
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        check_each_kept(folder, originals, work, moment)
        # A run after the kill finishes the work: only JPEG XL files are left.
        run(["--overwrite", "--lossless-jxl", folder])
        check_each_kept(folder, originals, work, moment)
        left = sorted(n for n in os.listdir(folder) if not n.endswith(".jxl"))
        if left:
            fail("after a kill at %.3f s and a run to the end, left: %s" % (moment, left))
    before = snapshot(folder)
    second = run(["--overwrite", "--lossless-jxl", folder])
    if snapshot(folder) != before:
        fail("a second run over the JPEG XL files wrote something")
    if "[DONE]" in second.stdout:
        fail("a second run did something:\n" + second.stdout)
    run(["--restore-jpeg", folder])
    for name in os.listdir(source):
        path = os.path.join(folder, name)
        if not os.path.exists(path) or digest(path) != originals[name[:-4]]:
            fail("%s: not given back byte for byte" % name)
        if os.stat(path).st_mtime_ns != times[name]:
            fail("%s: its time was not given back" % name)
    if any(n.endswith(".jxl") for n in os.listdir(folder)):
        fail("a JPEG XL file is left after --restore-jpeg")


def exiftool(path, *tags):
    out = subprocess.run(["exiftool", "-s", "-s", "-s", "-n", *["-" + t for t in tags], path],
                         capture_output=True, text=True, check=True).stdout
    return out.splitlines()


def metadata_case(work):
    folder = os.path.join(work, "photos")
    os.makedirs(folder)
    photo = os.path.join(folder, "camera.jpg")
    make_photo(MAKER, photo, 900, 600)
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-Make=Test Optics",
                    "-Model=STO-35", "-DateTimeOriginal=2024:05:06 07:08:09",
                    "-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-GPSLongitude=4.5",
                    "-GPSLongitudeRef=W", "-XMP-dc:Title=Harbour", photo], check=True)
    original = digest(photo)
    run(["--lossless-jxl", folder])
    jxl = photo + ".jxl"
    got = exiftool(jxl, "Make", "Model", "DateTimeOriginal", "GPSLatitude", "Title")
    if got != ["Test Optics", "STO-35", "2024:05:06 07:08:09", "48.5", "Harbour"]:
        fail("exiftool reads from the .jxl: %s" % got)
    if djxl_digest(jxl, work) != original:
        fail("djxl does not rebuild the photo")
    os.remove(jxl)
    report = os.path.join(work, "report.jsonl")
    run(["--lossless-jxl", "--strip-gps", "--report", report, folder])
    if exiftool(jxl, "GPSLatitude") or exiftool(jxl, "Make") != ["Test Optics"]:
        fail("--strip-gps: exiftool reads %s" % exiftool(jxl, "Make", "GPSLatitude"))
    rebuilt = os.path.join(work, "rebuilt.jpg")
    subprocess.run(["djxl", jxl, rebuilt], check=True, capture_output=True)
    if exiftool(rebuilt, "GPSLatitude") or exiftool(rebuilt, "Model") != ["STO-35"]:
        fail("--strip-gps: the rebuilt JPEG still has its location or lost its camera")
    with open(report, encoding="utf-8") as f:
        if "without its location" not in f.read():
            fail("the report does not say that the rebuilt JPEG is the stripped one")


with tempfile.TemporaryDirectory() as work:
    {"kill": kill_case, "metadata": metadata_case}[CASE](work)
print("1 passed, 0 failed")
