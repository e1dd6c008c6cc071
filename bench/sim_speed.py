#!/usr/bin/env python3
"""Times whole headless matches: torvane-sim's basic bot plays N matches on one core; prints how many times
faster than real time the game clock ran and the simulator's peak memory.

    bench/sim_speed.py [--sim build/default/apps/sim/torvane-sim] [--matches 50] [--seed 1]"""
import argparse
import os
import re
import resource
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", default=os.path.join(ROOT, "build/default/apps/sim/torvane-sim"))
    parser.add_argument("--matches", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    command = ["taskset", "-c", "0", args.sim, "--bot", "basic", "--matches", str(args.matches), "--seed",
               str(args.seed)]
    start = time.perf_counter()
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    wall = time.perf_counter() - start
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    game = sum(float(s) for s in re.findall(r"^match \d+: \S+ .* seconds=([0-9.]+)$", out, re.M))
    print(f"matches={args.matches} game_seconds={game:.1f} wall_seconds={wall:.3f} "
          f"speed={game / wall:.0f}x peak_memory={peak_kb / 1024:.1f}MB")


if __name__ == "__main__":
    sys.exit(main())
