#!/usr/bin/env python3
"""Start times of the game: launch -> first frame -> exit, the whole process, as a player (or a
test) waits for it. scripts/start-times runs this under Xvfb.

    python3 tools/start_times.py [--runs N] [--cpus 2,3] [--cases a,b] BINARY [BINARY ...]

Cases (each a fresh process per run, median and quartiles in milliseconds):
  version          --version
  headless         --headless --frames 1 --scene home, on a data dir that already holds a store
  headless_fresh   the same on an empty data dir (the store is made and its defaults written)
  window           one windowed frame of home (needs DISPLAY), SDL_RENDER_DRIVER unset
  window_software  the same with SDL_RENDER_DRIVER=software
Two or more binaries are measured A/B: their runs alternate, so a busy machine slows each alike.
With --cpus the runs are pinned (taskset -c). Only the Python 3 standard library is used.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LOOPBACK = ["--connectivity-url", "http://127.0.0.1:9/"]
CASES = {
    "version": (["--version"], False, None),
    "headless": (["--headless", "--frames", "1", "--scene", "home"], True, None),
    "headless_fresh": (["--headless", "--frames", "1", "--scene", "home"], False, None),
    "window": (["--frames", "1", "--scene", "home"], True, ""),
    "window_software": (["--frames", "1", "--scene", "home"], True, "software"),
}


def run_once(binary, case, work, cpus):
    args, keep_store, driver = CASES[case]
    data = os.path.join(work, "data")
    if not keep_store:
        shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data, exist_ok=True)
    cmd = [binary] + args
    if case != "version":
        cmd += ["--data-dir", data] + LOOPBACK
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    env = dict(os.environ)
    env.pop("SDL_RENDER_DRIVER", None)
    if driver:
        env["SDL_RENDER_DRIVER"] = driver
    begin = time.perf_counter()
    rc = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    elapsed = (time.perf_counter() - begin) * 1000.0
    if rc != 0:
        sys.exit(f"{' '.join(cmd)} exited {rc}")
    return elapsed


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=21)
    p.add_argument("--cpus", default="")
    p.add_argument("--cases", default=",".join(CASES))
    p.add_argument("binaries", nargs="+")
    a = p.parse_args()
    cases = [c for c in a.cases.split(",") if c]
    for c in cases:
        if c not in CASES:
            sys.exit(f"unknown case '{c}' (cases: {', '.join(CASES)})")
    if not os.environ.get("DISPLAY"):
        dropped = [c for c in cases if c.startswith("window")]
        if dropped:
            print(f"no DISPLAY: {', '.join(dropped)} left out", file=sys.stderr)
        cases = [c for c in cases if not c.startswith("window")]
    binaries = [os.path.abspath(b) for b in a.binaries]
    print(f"{'case':<16} {'binary':<40} {'median ms':>9} {'q1':>7} {'q3':>7}  ({a.runs} runs)")
    for case in cases:
        times = {b: [] for b in binaries}
        with tempfile.TemporaryDirectory() as work:
            dirs = {b: os.path.join(work, str(i)) for i, b in enumerate(binaries)}
            for b in binaries:  # a first run makes the store the "headless" cases start from
                run_once(b, case, dirs[b], a.cpus)
            for _ in range(a.runs):
                for b in binaries:
                    times[b].append(run_once(b, case, dirs[b], a.cpus))
        for b in binaries:
            q = statistics.quantiles(times[b], n=4)
            print(f"{case:<16} {b[-40:]:<40} {statistics.median(times[b]):9.1f} {q[0]:7.1f} {q[2]:7.1f}")


if __name__ == "__main__":
    main()
