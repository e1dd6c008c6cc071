#!/usr/bin/env python3
"""Times whole headless matches: torvane-sim's basic bot plays N matches on one core, once with this build and
once with a build of an earlier commit (the baseline), and prints both, their ratio and the peak memory.

    bench/sim_speed.py [--sim PATH] [--baseline PATH | --baseline-commit REV] [--matches 100] [--seed 7]
                       [--runs 3] [--cpu 0] [--instructions MATCHES]

Without --baseline the script builds torvane-sim of --baseline-commit (default 105083f, where the simulator
ran at about 750 times real time) in a detached git worktree under build/sim-speed-baseline/, once; later
runs reuse it. The two programs run in turns, pinned to one core, --runs times each; the medians are compared.
Frames are counted from the last line of a --timestamps run, so both builds are measured the same way; the
current build's own `speed:` line is shown too. --instructions N also counts the instructions per frame of an
N-match run of each under valgrind's callgrind (steady under load, where wall times are not).

The machine's load average is printed with the figures: other work on the machine slows both runs."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SIM = os.path.join(ROOT, "build/default/apps/sim/torvane-sim")
FIXED_STEP = 1.0 / 60.0
GNU_TIME = "/usr/bin/time"


def build_baseline(commit):
    """The baseline's torvane-sim, built once in a worktree of its own."""
    rev = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", commit], capture_output=True, text=True,
                         check=True).stdout.strip()
    tree = os.path.join(ROOT, "build", "sim-speed-baseline", rev)
    sim = os.path.join(tree, "build/default/apps/sim/torvane-sim")
    if os.path.exists(sim):
        return sim
    if not os.path.isdir(tree):
        subprocess.run(["git", "-C", ROOT, "worktree", "add", "--detach", tree, rev], check=True,
                       stdout=subprocess.DEVNULL)
    print(f"building the baseline {rev} in {tree} (once)", file=sys.stderr)
    env = dict(os.environ, TORVANE_SKIP_DEPS="1")
    subprocess.run(["cmake", "--preset", "default"], cwd=tree, check=True, env=env, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "default", "--target", "torvane-sim"], cwd=tree, check=True,
                   env=env, stdout=subprocess.DEVNULL)
    return sim


def run(sim, args, cpu):
    """One timed run: wall seconds, frames, peak memory in MB (None without GNU time) and the program's own
    speed line, if any."""
    command = ["taskset", "-c", str(cpu), sim, "--bot", "basic", "--matches", str(args.matches), "--seed",
               str(args.seed), "--timestamps"]
    with tempfile.TemporaryDirectory() as scratch:
        # The peak memory comes from GNU time: a child of this script would count the script's own pages, which
        # it starts with before it becomes the simulator.
        memory = os.path.join(scratch, "memory")
        if os.path.exists(GNU_TIME):
            command = [GNU_TIME, "-f", "%M", "-o", memory] + command
        start = time.perf_counter()
        result = subprocess.run(command, capture_output=True, text=True)
        wall = time.perf_counter() - start
        if result.returncode != 0:
            sys.exit(f"{sim} failed with exit code {result.returncode}:\n{result.stderr}")
        peak = int(open(memory).read().split()[-1]) / 1024 if os.path.exists(memory) else None
    last = result.stdout.rstrip("\n").rsplit("\n", 1)[-1]
    frames = int(re.match(r"\[(\d+)\]", last).group(1))
    speed = re.search(r"^speed: .*$", result.stderr, re.M)
    return wall, frames, peak, speed.group(0) if speed else None


def instructions(sim, matches, seed):
    """Instructions per frame of a run under callgrind, or None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    with tempfile.TemporaryDirectory() as scratch:
        result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={scratch}/out", sim, "--bot",
                                 "basic", "--matches", str(matches), "--seed", str(seed), "--timestamps"],
                                capture_output=True, text=True, check=True)
    total = int(re.search(r"refs:\s+([\d,]+)", result.stderr).group(1).replace(",", ""))
    frames = int(re.match(r"\[(\d+)\]", result.stdout.rstrip("\n").rsplit("\n", 1)[-1]).group(1))
    return total / frames


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", default=DEFAULT_SIM, help="the torvane-sim to measure")
    parser.add_argument("--baseline", help="a torvane-sim to compare with (default: build --baseline-commit)")
    parser.add_argument("--baseline-commit", default="105083f", help="the commit the baseline is built from")
    parser.add_argument("--matches", type=int, default=100)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--runs", type=int, default=3, help="timed runs of each program, in turns")
    parser.add_argument("--cpu", type=int, default=0, help="the core both programs are pinned to")
    parser.add_argument("--instructions", type=int, metavar="MATCHES", default=0,
                        help="also count instructions per frame over this many matches (needs valgrind)")
    args = parser.parse_args()
    if not os.path.exists(args.sim):
        sys.exit(f"no simulator at {args.sim}: build it first (cmake --build --preset default)")
    baseline = args.baseline or build_baseline(args.baseline_commit)

    load_before = os.getloadavg()[0]
    results = {"baseline": [], "current": []}
    for _ in range(args.runs):
        results["baseline"].append(run(baseline, args, args.cpu))
        results["current"].append(run(args.sim, args, args.cpu))
    load_after = os.getloadavg()[0]

    per_frame = {}
    for name, runs in results.items():
        wall = statistics.median(r[0] for r in runs)
        frames = runs[0][1]
        per_frame[name] = wall * 1e6 / frames
        game = frames * FIXED_STEP
        peaks = [r[2] for r in runs if r[2] is not None]
        memory = f"peak memory {max(peaks):.1f} MB" if peaks else "peak memory unknown (apt-get install time)"
        print(f"{name:8}  {game:.1f} game seconds in {wall:.3f} s = {game / wall:.0f}× real time, {frames} frames, "
              f"{per_frame[name]:.2f} µs per frame, {memory}")
        own = [r[3] for r in runs if r[3]]
        if own:
            print(f"          its own line: {own[len(own) // 2]}")
    print(f"ratio     {per_frame['baseline'] / per_frame['current']:.2f}× faster per frame "
          f"(targets: 2.5×, and 2000× real time, under 8.3 µs a frame)")
    print(f"load      {load_before:.1f} before, {load_after:.1f} after (1-minute load average, "
          f"{os.cpu_count()} cores); median of {args.runs} runs each on core {args.cpu}")
    if args.instructions:
        counts = {name: instructions(sim, args.instructions, args.seed) for name, sim in
                  (("baseline", baseline), ("current", args.sim))}
        if counts["current"] is None:
            print("instructions: valgrind is not installed (apt-get install valgrind)")
        else:
            print(f"instructions  {counts['baseline']:.0f} per frame before, {counts['current']:.0f} after "
                  f"({counts['baseline'] / counts['current']:.2f}× fewer), {args.instructions} matches under callgrind")


if __name__ == "__main__":
    sys.exit(main())
