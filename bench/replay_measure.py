#!/usr/bin/env python3
"""Replays measured, as timed program runs of torvane-sim:

  links   the replay link's length over bot matches of three profiles (--matches each): median, 95th
          percentile and longest, as the code alone and as the page's fragment (index.html#replay=CODE)
  replay  a bot plays --matches matches with every trace and --record; --replay then plays the folder of their
          replays: the time of each run (best of --runs), their ratio, and how many replays printed their
          match's lines byte for byte. With --web, the same on node (its bot run, and the native run's replays
          replayed there).

  bench/replay_measure.py [--sim build/default/apps/sim/torvane-sim] [--web build/web/apps/sim/torvane-sim]
                          [--matches 100] [--runs 3]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

TRACES = ["--trace", "sfx,fx,anim"]
PROFILES = ["novice", "average", "expert"]


def run(command, out=None):
    started = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    took = time.perf_counter() - started
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}): {result.stderr[-2000:]}")
    if out:
        with open(out, "w") as f:
            f.write(result.stdout)
    return result.stdout, took


def best(command, runs):
    times = []
    for _ in range(runs):
        out, took = run(command)
        times.append(took)
    return out, min(times)


def segments(text):
    """The run's lines cut at its `replay:` lines (the end of each recorded match), without the simulator's own
    match and summary lines; what follows the last one belongs to no replay."""
    parts, current = [], []
    for line in text.splitlines():
        if line.startswith("replay: "):
            parts.append(current)
            current = []
        elif not (line.startswith("match ") or line.startswith("summary: ")):
            current.append(line)
    return parts


def same_matches(recorded, replayed):
    rec, rep = segments(recorded), segments(replayed)
    same = 0
    for i, (a, b) in enumerate(zip(rec, rep)):
        # The run's first match comes after the run's start-up, which is no match's.
        same += bool(b) and (a[-len(b):] == b if i == 0 else a == b)
    return same, len(rec)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", default="build/default/apps/sim/torvane-sim")
    parser.add_argument("--web", default=None, help="the node simulator (build/web/apps/sim/torvane-sim)")
    parser.add_argument("--matches", type=int, default=100)
    parser.add_argument("--runs", type=int, default=3)
    o = parser.parse_args()
    print(f"load average at the start: {os.getloadavg()[0]:.1f}")
    with tempfile.TemporaryDirectory(prefix="torvane-replays-") as work:
        lengths = []
        for profile in PROFILES:
            folder = os.path.join(work, profile)
            run([o.sim, "--bot", profile, "--matches", str(o.matches), "--seed", "1", "--record", folder])
            for name in sorted(os.listdir(folder)):
                with open(os.path.join(folder, name)) as f:
                    lengths.append(len(f.read().strip()))
        fragment = len("index.html#replay=")
        print(f"links: {len(lengths)} matches of {', '.join(PROFILES)}: code median {statistics.median(lengths):.0f}, "
              f"95th percentile {percentile(lengths, 0.95)}, longest {max(lengths)} characters; as index.html#replay=CODE "
              f"{statistics.median(lengths) + fragment:.0f} / {percentile(lengths, 0.95) + fragment} / "
              f"{max(lengths) + fragment}")

        folder = os.path.join(work, "traced")
        bot = [o.sim, "--bot", "expert", "--matches", str(o.matches), "--seed", "2"] + TRACES
        recorded, _ = run(bot + ["--record", folder])
        hosts = [("native", o.sim)] + ([("node", o.web)] if o.web else [])
        for host, sim in hosts:
            bot_host = [sim] + bot[1:]
            _, played = best(bot_host + ["--record", os.path.join(work, f"again-{host}")], o.runs)
            replayed, took = best([sim, "--replay", folder] + TRACES, o.runs)
            same, total = same_matches(recorded, replayed)
            print(f"replay on {host}: the bot's {o.matches} matches played in {played:.2f} s, their replays in {took:.2f} s "
                  f"(ratio {took / played:.2f}); {same} of {total} replays printed their match's lines byte for byte")
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
