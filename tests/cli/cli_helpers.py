"""What the Python tests of the command-line tool share: failing a case with one line, making
a photo with make_photo, and reading the photo lines of a JSON Lines report."""
import json
import os
import subprocess
import sys

# The start of the stamp that every output of ours carries.
MARKER = b"shrinkwell/1 src="


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def make_photo(maker, path, width, height):
    subprocess.run([maker, path, str(width), str(height), "jpeg"], check=True)


def report_photos(report):
    """The report's photo records; none while it does not exist yet."""
    if not os.path.exists(report):
        return []
    with open(report, encoding="utf-8") as lines:
        records = [json.loads(line) for line in lines if line.strip()]
    return [r for r in records if r["type"] == "photo"]
