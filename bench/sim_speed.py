#!/usr/bin/env python3
"""Times whole headless matches: torvane-sim's basic bot plays N matches on one core, with this build and with
builds of earlier commits (the baselines), side by side, and prints each, the ratios and the peak memory.

    bench/sim_speed.py [--sim PATH] [--baseline PATH ... | --baseline-commit REV ...] [--matches 100] [--seed 7]
                       [--runs 3] [--cpu 0] [--instructions MATCHES] [--shares]

Without --baseline the script builds torvane-sim of each --baseline-commit (default 105083f, where the simulator
ran at about 750 times real time) in a detached git worktree under build/sim-speed-baseline/, once; later runs
reuse it. Both options may be given more than once. The programs run in turns, pinned to one core, --runs times
each; the medians are compared. Frames are counted from the last line of a --timestamps run, so every build is
measured the same way; the current build's own `speed:` line is shown too. --instructions N also counts the
instructions per frame of an N-match run of each under valgrind's callgrind (steady under load, where wall
times are not); with --shares it also prints the share of those instructions spent in Bullet's libraries (their
own code), in the physics' pose and sync (the functions that work out the bodies' world poses and hand them to
Bullet, with what they inline) and in the animators (AnimationSystem::Step and everything it calls).

The machine's load average is printed with the figures: other work on the machine slows every run."""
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
# The physics world's own functions that work out world poses and write them into Bullet's bodies, under the
# names they have had: UpdatePoses, PointOf and SyncFromTransform before the poses were taken lazily, TakePoses,
# PoseAt, WalkPoint, BodyPoseAt and Synced since.
POSE_SYNC = re.compile(r"PhysicsWorld::(UpdatePoses|TakePoses|PoseAt|WalkPoint|BodyPoseAt|PointOf|Synced|"
                       r"SyncFromTransform)\(")
ANIMATOR = re.compile(r"platform::AnimationSystem::Step\(\)")


def build_baseline(commit):
    """The baseline's torvane-sim, built once in a worktree of its own."""
    rev = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", commit], capture_output=True, text=True,
                         check=True).stdout.strip()
    tree = os.path.join(ROOT, "build", "sim-speed-baseline", rev)
    sim = os.path.join(tree, "build/default/apps/sim/torvane-sim")
    if os.path.exists(sim):
        return rev, sim
    if not os.path.isdir(tree):
        subprocess.run(["git", "-C", ROOT, "worktree", "add", "--detach", tree, rev], check=True,
                       stdout=subprocess.DEVNULL)
    print(f"building the baseline {rev} in {tree} (once)", file=sys.stderr)
    env = dict(os.environ, TORVANE_SKIP_DEPS="1")
    subprocess.run(["cmake", "--preset", "default"], cwd=tree, check=True, env=env, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "default", "--target", "torvane-sim", "-j6"], cwd=tree,
                   check=True, env=env, stdout=subprocess.DEVNULL)
    return rev, sim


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


def profile(sim, matches, seed, shares):
    """Instructions per frame of a run under callgrind and, with shares, the instructions in Bullet, in pose and
    sync and in the animators; None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out")
        result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", sim, "--bot",
                                 "basic", "--matches", str(matches), "--seed", str(seed), "--timestamps"],
                                capture_output=True, text=True, check=True)
        total = int(re.search(r"refs:\s+([\d,]+)", result.stderr).group(1).replace(",", ""))
        frames = int(re.match(r"\[(\d+)\]", result.stdout.rstrip("\n").rsplit("\n", 1)[-1]).group(1))
        figures = {"total": total / frames}
        if shares:
            listing = {}
            for inclusive in (False, True):
                listing[inclusive] = subprocess.run(
                    ["callgrind_annotate", "--auto=no", "--threshold=100", f"--inclusive={'yes' if inclusive else 'no'}",
                     out], capture_output=True, text=True, check=True).stdout.splitlines()

            def cost(line):
                return int(line.split()[0].replace(",", ""))

            lines = [line for line in listing[False] if re.match(r"\s*[\d,]+ \(", line)]
            figures["bullet"] = sum(cost(line) for line in lines if "libBullet" in line) / frames
            figures["pose sync"] = sum(cost(line) for line in lines if POSE_SYNC.search(line)) / frames
            # An inlined part of a function is listed under the file it came from; the function's own entry is
            # the largest.
            animator = [cost(line) for line in listing[True] if re.match(r"\s*[\d,]+ \(", line) and
                        ANIMATOR.search(line)]
            figures["animator"] = max(animator, default=0) / frames
        return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", default=DEFAULT_SIM, help="the torvane-sim to measure")
    parser.add_argument("--baseline", action="append", default=[],
                        help="a torvane-sim to compare with (default: build --baseline-commit)")
    parser.add_argument("--baseline-commit", action="append", default=[],
                        help="a commit to build a baseline from (default 105083f)")
    parser.add_argument("--matches", type=int, default=100)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--runs", type=int, default=3, help="timed runs of each program, in turns")
    parser.add_argument("--cpu", type=int, default=0, help="the core every program is pinned to")
    parser.add_argument("--instructions", type=int, metavar="MATCHES", default=0,
                        help="also count instructions per frame over this many matches (needs valgrind)")
    parser.add_argument("--shares", action="store_true",
                        help="with --instructions: the shares of Bullet, pose and sync and the animators")
    args = parser.parse_args()
    if not os.path.exists(args.sim):
        sys.exit(f"no simulator at {args.sim}: build it first (cmake --build --preset default)")
    programs = [(os.path.relpath(path, ROOT), path) for path in args.baseline]
    if not args.baseline:
        programs = [build_baseline(commit) for commit in (args.baseline_commit or ["105083f"])]
    programs.append(("current", args.sim))

    load_before = os.getloadavg()[0]
    results = {name: [] for name, _ in programs}
    for _ in range(args.runs):
        for name, sim in programs:
            results[name].append(run(sim, args, args.cpu))
    load_after = os.getloadavg()[0]

    per_frame = {}
    width = max(len(name) for name, _ in programs)
    for name, runs in results.items():
        wall = statistics.median(r[0] for r in runs)
        frames = runs[0][1]
        per_frame[name] = wall * 1e6 / frames
        game = frames * FIXED_STEP
        peaks = [r[2] for r in runs if r[2] is not None]
        memory = f"peak memory {max(peaks):.1f} MB" if peaks else "peak memory unknown (apt-get install time)"
        print(f"{name:{width}}  {game:.1f} game seconds in {wall:.3f} s = {game / wall:.0f}× real time, {frames} "
              f"frames, {per_frame[name]:.2f} µs per frame, {memory}")
        own = [r[3] for r in runs if r[3]]
        if own:
            print(f"{'':{width}}  its own line: {own[len(own) // 2]}")
    for name, _ in programs[:-1]:
        print(f"ratio     {per_frame[name] / per_frame['current']:.2f}× faster per frame than {name}")
    print(f"load      {load_before:.1f} before, {load_after:.1f} after (1-minute load average, "
          f"{os.cpu_count()} cores); median of {args.runs} runs each on core {args.cpu}")
    if args.instructions:
        figures = {name: profile(sim, args.instructions, args.seed, args.shares) for name, sim in programs}
        if figures["current"] is None:
            print("instructions: valgrind is not installed (apt-get install valgrind)")
            return
        print(f"instructions per frame, {args.instructions} matches under callgrind:")
        for name, f in figures.items():
            line = f"  {name:{width}}  {f['total']:.0f}"
            if name != "current":
                line += f" ({f['total'] / figures['current']['total']:.2f}× the current build's)"
            if args.shares:
                line += "; " + ", ".join(f"{part} {f[part]:.0f} ({100 * f[part] / f['total']:.1f}%)"
                                         for part in ("bullet", "pose sync", "animator"))
            print(line)


if __name__ == "__main__":
    sys.exit(main())
