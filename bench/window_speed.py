#!/usr/bin/env python3
"""A run in the window against the same run with shrinkwell-cli.

    bench/window_speed.py [--photos N] [--rounds R] [--log-lines L] [--xvfb] [--build DIR]

Makes N photos of 1200 x 750 (default 5000; ImageMagick plasma pictures, 8 distinct ones
copied) under bench/photos/window-N, then, R times (default 5) and alternating, shrinks them
at scale 0.5, threshold 1000 with `shrinkwell-cli --quiet` and through the window
(bench/probes/window_probe: the real dialog shown, the folder opened, Start pressed),
removing the outputs between runs. The window runs on Qt's offscreen platform, or under Xvfb
with --xvfb. Prints each round and the medians: wall seconds, processor seconds, their ratio
window / command line, the log lines of both, and how late the window's event loop got
during the run (the wait a Stop would see). Then, with L empty files (default 20000), a run
whose photos are passed by unread, so that L lines reach the window as fast as the walk
finds names: the log's worst case, with the same figures.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent


def make_photos(folder: Path, count: int) -> None:
    folder.mkdir(parents=True, exist_ok=True)
    seeds = []
    for seed in range(8):
        path = folder / f"seed{seed}.jpeg.src"
        if not path.exists():
            subprocess.run(["convert", "-size", "1200x750", "-seed", str(seed + 1),
                            "plasma:fractal", "-blur", "0x1", "-quality", "90",
                            f"jpeg:{path}"], check=True)
        seeds.append(path)
    for i in range(count):
        photo = folder / f"p{i:05d}.jpg"
        if not photo.exists():
            shutil.copyfile(seeds[i % len(seeds)], photo)


def remove_outputs(folder: Path) -> None:
    for output in folder.glob("*.small.*"):
        output.unlink()


def run_cli(cli: Path, folder: Path) -> dict:
    started = time.monotonic()
    before = os.times()
    done = subprocess.run([str(cli), "--quiet", "--scale", "0.5", "--threshold", "1000",
                           str(folder)], stdout=subprocess.PIPE, check=False)
    after = os.times()
    lines = done.stdout.count(b"\n")
    return {"seconds": time.monotonic() - started,
            "cpu": (after.children_user - before.children_user)
                   + (after.children_system - before.children_system),
            "lines": lines}


def run_window(driver: Path, folder: Path, env: dict, extra=()) -> dict:
    done = subprocess.run([str(driver), str(folder), "0.5", "1000", *extra], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    fields = dict(item.split("=") for item in done.stdout.decode().split())
    return {key: float(value) for key, value in fields.items()}


def start_xvfb(env: dict):
    display = ":93"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
    return xvfb


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--photos", type=int, default=5000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--log-lines", type=int, default=20000)
    parser.add_argument("--xvfb", action="store_true")
    parser.add_argument("--build", default=str(REPO / "build"))
    args = parser.parse_args()
    build = Path(args.build)
    cli = build / "src/cli/shrinkwell-cli"
    driver = build / "bench/probes/window_probe"
    for program in (cli, driver):
        if not program.exists():
            sys.exit(f"missing {program}: cmake --build {build} --target shrinkwell-cli window_probe")
    folder = REPO / "bench/photos" / f"window-{args.photos}"
    make_photos(folder, args.photos)

    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    xvfb = start_xvfb(env) if args.xvfb else None
    cli_runs, window_runs = [], []
    try:
        for round_ in range(1, args.rounds + 1):
            remove_outputs(folder)
            cli_runs.append(run_cli(cli, folder))
            remove_outputs(folder)
            window_runs.append(run_window(driver, folder, env))
            c, w = cli_runs[-1], window_runs[-1]
            print(f"round {round_}: cli {c['seconds']:.2f} s ({c['cpu']:.2f} s cpu, "
                  f"{c['lines']} lines)  window {w['seconds']:.2f} s ({w['cpu']:.2f} s cpu, "
                  f"{int(w['lines'])} lines, loop late max {w['loop_late_max_ms']:.0f} ms, "
                  f"p99 {w['loop_late_p99_ms']:.0f} ms, end {w['end_ms']:.0f} ms)", flush=True)
        log_runs = []
        if args.log_lines > 0:
            names = REPO / "bench/photos" / f"names-{args.log_lines}"
            names.mkdir(parents=True, exist_ok=True)
            for i in range(args.log_lines):
                (names / f"n{i:06d}.jpg").touch()
            for _ in range(args.rounds):
                log_runs.append(run_window(driver, names, env, ["--log-only"]))
    finally:
        remove_outputs(folder)
        if xvfb:
            xvfb.terminate()

    def median(runs, key):
        return statistics.median(run[key] for run in runs)

    cli_s, win_s = median(cli_runs, "seconds"), median(window_runs, "seconds")
    cli_cpu, win_cpu = median(cli_runs, "cpu"), median(window_runs, "cpu")
    platform = "Xvfb" if args.xvfb else "offscreen"
    print(f"\n{args.photos} photos of 1200x750, scale 0.5, threshold 1000, {os.cpu_count()} cores, "
          f"window on {platform}, median of {args.rounds}")
    print("| | wall s | cpu s |")
    print("|---|---|---|")
    print(f"| shrinkwell-cli | {cli_s:.2f} | {cli_cpu:.2f} |")
    print(f"| window | {win_s:.2f} | {win_cpu:.2f} |")
    print(f"| window / cli | {win_s / cli_s:.2f} | {win_cpu / cli_cpu:.2f} |")
    print(f"window event loop late: max {median(window_runs, 'loop_late_max_ms'):.0f} ms, "
          f"p99 {median(window_runs, 'loop_late_p99_ms'):.0f} ms during the run, "
          f"{median(window_runs, 'end_ms'):.0f} ms at its end (medians of the rounds)")
    if log_runs:
        print(f"log only, {args.log_lines} files passed by unread: "
              f"{median(log_runs, 'seconds'):.2f} s, {int(median(log_runs, 'lines'))} lines, "
              f"{median(log_runs, 'cpu'):.2f} s cpu, event loop late max "
              f"{median(log_runs, 'loop_late_max_ms'):.0f} ms, "
              f"p99 {median(log_runs, 'loop_late_p99_ms'):.0f} ms during the run, "
              f"{median(log_runs, 'end_ms'):.0f} ms at its end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
