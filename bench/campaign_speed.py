#!/usr/bin/env python3
"""Times torvane-sim's balance-lab campaigns: one campaign run with each number of workers (the speed-up
against one worker, and its share of the ideal), then the 10,000-match campaign of three profiles on every
core. Prints the machine's load average before each run: the figures mean little on a busy machine.

    bench/campaign_speed.py [--sim build/default/apps/sim/torvane-sim] [--workers 1,2,4,8,15]
                            [--players 20] [--matches 40] [--full-players 25] [--full-matches 134] [--no-full]"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROFILES = "novice,average,expert"


def run(sim, workers, players, matches, report):
    command = [sim, "--campaign", str(matches), "--players", str(players), "--profile", PROFILES, "--workers",
               str(workers), "--report", report]
    load = os.getloadavg()[0]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {done.returncode}:\n{done.stderr}")
    memory = float(re.search(r"peak worker memory ([0-9.]+) MB", done.stderr).group(1))
    total = int(re.search(r"campaign: (\d+) matches", done.stderr).group(1))
    return wall, memory, total, load, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", default=os.path.join(ROOT, "build/default/apps/sim/torvane-sim"))
    parser.add_argument("--workers", default="1,2,4,8,15")
    parser.add_argument("--players", type=int, default=20, help="per profile, for the speed-up runs")
    parser.add_argument("--matches", type=int, default=40, help="per player, for the speed-up runs")
    parser.add_argument("--full-players", type=int, default=25)
    parser.add_argument("--full-matches", type=int, default=134)
    parser.add_argument("--no-full", action="store_true", help="skip the 10,000-match campaign")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="campaign-speed-")
    try:
        cores = len(os.sched_getaffinity(0))
        print(f"{cores} cores; {args.players} players a profile x {args.matches} matches for the speed-up")
        base = None
        for w in [int(x) for x in args.workers.split(",")]:
            wall, memory, total, load, cpu = run(args.sim, w, args.players, args.matches,
                                                 os.path.join(work, f"w{w}"))
            base = base or wall * w  # the one-worker time (or its estimate from the first run)
            speedup = base / wall
            # cpu / wall: how many cores the run had on average; below the workers, the machine was busy.
            print(f"workers={w:<3} matches={total} wall={wall:7.2f}s speed-up={speedup:5.2f} "
                  f"({speedup / w:4.0%} of {w}) cpu={cpu:.1f}s cores_used={cpu / wall:.1f} "
                  f"peak_worker_memory={memory:.1f}MB load_before={load:.1f}")
        if not args.no_full:
            wall, memory, total, load, cpu = run(args.sim, cores, args.full_players, args.full_matches,
                                                 os.path.join(work, "full"))
            print(f"full campaign: matches={total} workers={cores} wall={wall:.1f}s "
                  f"({total / wall:.0f} matches a second) cpu={cpu:.1f}s cores_used={cpu / wall:.1f} "
                  f"peak_worker_memory={memory:.1f}MB load_before={load:.1f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
