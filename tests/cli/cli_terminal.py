#!/usr/bin/env python3
"""shrinkwell-cli on a terminal, through a pseudo-terminal: the progress bar is drawn, the
first Ctrl-C makes it say at once that the run is stopping, the end summary follows on
standard error; after a second Ctrl-C the process ends by the signal and nothing of the bar
is left on the terminal.

    cli_terminal.py CLI MAKE_PHOTO

Ctrl-C is typed into the terminal (the byte 0x03), as a user does, so that the terminal
sends SIGINT to the tool. Every wait is for something to appear, never for a time to pass;
the 120-second limits only keep a broken tool from hanging the test."""
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

CLEAR = b"\r\x1b[K"
STOPPING = b"stopping after the photos in progress"
LIMIT = 120.0


class Terminal:
    """The tool started on a new pseudo-terminal, its output gathered as it comes."""

    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # On INTR a terminal sends the signal and then discards the output not yet read;
            # a tool quick to clear its bar loses the clear to that discard, a race of the
            # terminal and not of the tool. With NOFLSH every byte the tool writes is kept,
            # so what is checked below is all of it.
            attributes = termios.tcgetattr(0)
            attributes[3] |= termios.NOFLSH
            termios.tcsetattr(0, termios.TCSANOW, attributes)
            os.execv(argv[0], argv)
        self.output = b""
        self.status = None

    def read_until(self, pattern):
        """Reads until `pattern` (bytes, a regular expression) matches the output so far, or
        the process ends; answers whether it matched."""
        deadline = time.monotonic() + LIMIT
        while not re.search(pattern, self.output):
            if time.monotonic() > deadline or not self._read():
                return bool(re.search(pattern, self.output))
        return True

    def type_ctrl_c(self):
        os.write(self.fd, b"\x03")

    def finish(self):
        while self._read():
            pass
        _, status = os.waitpid(self.pid, 0)
        self.status = status
        os.close(self.fd)

    def _read(self):
        ready, _, _ = select.select([self.fd], [], [], 1.0)
        if not ready:
            return True
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:  # the other end closed: the process ended
            return False
        self.output += chunk
        return bool(chunk)


def make_photos(maker, folder, count, width=3000, height=2000):
    os.makedirs(folder)
    for i in range(count):
        subprocess.run([maker, f"{folder}/p{i}.jpg", str(width), str(height)], check=True)


def main():
    cli, maker = sys.argv[1], sys.argv[2]
    failures = []

    def check(condition, what, terminal):
        if not condition:
            failures.append(what + "\n--- terminal:\n" + repr(terminal.output[-2000:]))

    with tempfile.TemporaryDirectory() as work:
        folder = f"{work}/photos"
        make_photos(maker, folder, 60)
        argv = [cli, "--jobs", "1", "--scale", "0.5", "--dry-run", folder]
        # Photos that take a good while each, so that the run is still in its photo when the
        # second Ctrl-C comes, however busy the machine.
        big = f"{work}/big"
        make_photos(maker, big, 3, 9000, 6000)

        # One Ctrl-C: the run stops after the photo in progress, with the summary.
        once = Terminal(argv)
        check(once.read_until(rb"photos/s"), "no progress bar", once)
        once.type_ctrl_c()
        check(once.read_until(STOPPING), "the bar does not say that the run is stopping", once)
        once.finish()
        check(os.WIFEXITED(once.status) and os.WEXITSTATUS(once.status) == 130,
              f"one Ctrl-C: status {once.status}, wanted exit 130", once)
        check(re.search(rb"shrinkwell-cli: stopped: \d+ done, 0 passed, 0 failed in \d+s\r?\n",
                        once.output), "no end summary of a stopped run", once)

        # Two: the process ends by the signal, the bar cleared.
        twice = Terminal([cli, "--jobs", "1", "--scale", "0.5", "--dry-run", big])
        check(twice.read_until(rb"photos/s"), "no progress bar", twice)
        twice.type_ctrl_c()
        check(twice.read_until(STOPPING), "the bar does not say that the run is stopping", twice)
        twice.type_ctrl_c()
        twice.finish()
        check(os.WIFSIGNALED(twice.status) and os.WTERMSIG(twice.status) == signal.SIGINT,
              f"two Ctrl-C: status {twice.status}, wanted the end by SIGINT", twice)
        # After the last clear nothing is left but the terminal's own echo of Ctrl-C.
        after = twice.output.rsplit(CLEAR, 1)[-1]
        check(CLEAR in twice.output and after.replace(b"^C", b"").strip() == b"",
              f"the terminal is not clean: {after!r} after the last clear", twice)

        # A run that ends by itself: the bar and then the summary, the bar gone before it.
        whole = Terminal([cli, "--jobs", "2", "--scale", "0.5", "--dry-run", "-e", "jpg", folder])
        whole.finish()
        check(os.WIFEXITED(whole.status) and os.WEXITSTATUS(whole.status) == 0,
              f"whole run: status {whole.status}, wanted exit 0", whole)
        summary = re.search(rb"\r?\n?shrinkwell-cli: 60 done, 0 passed, 0 failed in \d+s\r?\n",
                            whole.output)
        check(summary is not None, "no end summary", whole)
        saved = whole.output.find("已节省".encode())
        check(saved >= 0 and summary is not None and saved < summary.start(),
              "the log's summary line does not come before the end summary", whole)

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
