#!/usr/bin/python3
"""The balance lab's own figures: how often --compare cries wolf, whether it finds a change where it is, whether
shards merge to a single run's files, and how the Dask runner's time compares with one process's workers.

    tools/lab_measure.py WORK [--players P] [--matches M] [--pairs N] [--level L] [--workers W]
                         [--dask-workers D] [--skip noise,bite,shards,dask]

noise   N pairs of reports that differ only in the seed: the flags --compare raises in all (with the false-
        discovery control), and for contrast the cells whose unadjusted p is at most 0.05.
bite    a copy of the content in which level L's opponents have their hit boxes halved (copies of their
        templates with every collider's size, radius and height halved, the level pointed at the copies: the
        same draws pick the same opponents), against the first report of the noise pairs: the cells flagged.
shards  the first noise report's campaign played as 4 shards and merged: its CSV files against the report's.
dask    the same campaign through tools/lab_dask.py on a local cluster of D workers against --workers D, in
        turns, twice each.
Reports go under WORK; the machine's load average is printed with each timing.
"""

import argparse
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIM = ROOT / "build" / "default" / "apps" / "sim" / "torvane-sim"
PROFILES = "novice,average,expert"
CSV_FILES = ("matches.csv", "levels.csv", "phases.csv", "clear_curve.csv", "economy.csv")


def load():
    return "load %.1f" % os.getloadavg()[0]


def campaign(args, seed):
    return ["--campaign", str(args.matches), "--players", str(args.players), "--profile", PROFILES,
            "--seed", str(seed)]


def run(command, **kw):
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))}: exit {done.returncode}\n{done.stderr}")
    return done


def report(args, seed, folder, content=None):
    if (folder / "campaign.txt").exists() and not content:
        return
    extra = ["--content", content] if content else []
    run([SIM, *campaign(args, seed), "--workers", args.workers, "--report", folder, *extra])


FLAG = re.compile(r"^(\S+)\s+(\d+)\s+(\d+)\s.*?\s([0-9.]+)\s+([0-9.]+)(\s+\*)?$")


def flags(a, b):
    """The compare's (profile, loop, level, kind) cells flagged, and those with an unadjusted p <= 0.05."""
    out = run([SIM, "--compare", a, b]).stdout
    flagged, raw = [], []
    kind = None
    for line in out.splitlines():
        if line.startswith("Win rate"):
            kind = "win rate"
        elif line.startswith("Time to clear"):
            kind = "time to clear"
        elif kind and (m := FLAG.match(line)):
            cell = (m.group(1), int(m.group(2)), int(m.group(3)), kind)
            if m.group(6):
                flagged.append(cell)
            if float(m.group(4)) <= 0.05:
                raw.append(cell)
    return flagged, raw, out


def noise(args, work):
    total_flags, total_raw, cells = 0, 0, 0
    for pair in range(args.pairs):
        a, b = work / f"seed{2 * pair + 1}", work / f"seed{2 * pair + 2}"
        started = time.monotonic()
        report(args, 2 * pair + 1, a)
        report(args, 2 * pair + 2, b)
        flagged, raw, out = flags(a, b)
        tested = int(re.search(r"over all (\d+) figures", out).group(1))
        cells += tested
        total_flags += len(flagged)
        total_raw += len(raw)
        print(f"pair {pair + 1}: seeds {2 * pair + 1} and {2 * pair + 2}: {len(flagged)} flagged, {len(raw)} with "
              f"p <= 0.05, of {tested} ({time.monotonic() - started:.0f} s, {load()}) {flagged}", flush=True)
    print(f"noise: {args.pairs} pairs, {cells} figures compared: {total_flags} flagged with the false-discovery "
          f"control, {total_raw} with an unadjusted p <= 0.05", flush=True)


def halved_content(work, level):
    """A copy of the content whose level `level` (1-based) draws its opponents from copies with halved hit
    boxes."""
    content = work / f"content-level{level}-halved"
    shutil.rmtree(content, ignore_errors=True)
    shutil.copytree(ROOT / "content", content, ignore=shutil.ignore_patterns("__pycache__"))
    resources = json.loads((content / "resources.json").read_text())
    first, end = resources["levels"][level - 1]["agentsIndexRange"]

    def halve(node):
        if isinstance(node, dict):
            if str(node.get("type", "")).endswith("Collider"):
                fields = node.setdefault("fields", {})
                for key in ("size", "radius", "height"):
                    if isinstance(fields.get(key), list):
                        fields[key] = [v / 2 for v in fields[key]]
                    elif key in fields:
                        fields[key] = fields[key] / 2
            for v in node.values():
                halve(v)
        elif isinstance(node, list):
            for v in node:
                halve(v)

    copies = []
    for index in range(first, end):
        agent = dict(resources["agents"][index])
        source = content / agent["objectTemplate"]
        template = json.loads(source.read_text())
        halve(template)
        target = source.with_name(source.stem + "_halved.json")
        target.write_text(json.dumps(template, indent=2) + "\n")
        agent["objectTemplate"] = str(target.relative_to(content))
        agent["id"] = f"Agent_{len(resources['agents']) + len(copies)}"
        copies.append(agent)
    resources["levels"][level - 1]["agentsIndexRange"] = [len(resources["agents"]),
                                                           len(resources["agents"]) + len(copies)]
    resources["agents"] += copies
    (content / "resources.json").write_text(json.dumps(resources, indent=2) + "\n")
    return content


def bite(args, work):
    base = work / "seed1"
    report(args, 1, base)
    content = halved_content(work, args.level)
    changed = work / f"level{args.level}-halved"
    report(args, 1, changed, content)
    flagged, raw, out = flags(base, changed)
    print(out)
    levels = sorted({(c[1], c[2]) for c in flagged})
    print(f"bite: level {args.level}'s opponents with halved hit boxes: {len(flagged)} flagged on (loop, level) "
          f"{levels}: {flagged}", flush=True)


def shards(args, work):
    base = work / "seed1"
    report(args, 1, base)
    folders = []
    for k in range(1, 5):
        folder = work / f"shard{k}"
        run([SIM, *campaign(args, 1), "--workers", args.workers, "--shard", f"{k}/4", "--report", folder])
        folders.append(folder)
    run([SIM, "--merge", *folders, "--report", work / "merged"])
    same = [f for f in CSV_FILES if filecmp.cmp(base / f, work / "merged" / f, shallow=False)]
    print(f"shards: 4 shards merged: {len(same)} of {len(CSV_FILES)} CSV files identical to the single run's "
          f"({', '.join(same)})", flush=True)


def dask(args, work):
    times = {"workers": [], "dask": []}
    workers = str(args.dask_workers)
    for attempt in range(2):
        for way in ("workers", "dask"):
            folder = work / f"timing-{way}"
            before = load()
            started = time.monotonic()
            if way == "workers":
                run([SIM, *campaign(args, 1), "--workers", workers, "--report", folder])
            else:
                run([ROOT / "tools" / "lab_dask.py", "--local-workers", workers, "--sim", SIM, "--report",
                     folder, *campaign(args, 1)])
            seconds = time.monotonic() - started
            times[way].append(seconds)
            print(f"dask: {way}: {seconds:.1f} s ({before} before, {load()} after)", flush=True)
    same = all(filecmp.cmp(work / "timing-workers" / f, work / "timing-dask" / f, shallow=False) for f in CSV_FILES)
    print(f"dask: --workers {workers}: {min(times['workers']):.1f} s, the Dask runner on {workers} local "
          f"workers: {min(times['dask']):.1f} s (best of two each); the same CSV files: {same}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("work", type=Path)
    parser.add_argument("--players", type=int, default=40)
    parser.add_argument("--matches", type=int, default=45)
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--level", type=int, default=2)
    parser.add_argument("--workers", default="6")
    parser.add_argument("--dask-workers", type=int, default=4)
    parser.add_argument("--skip", default="", help="comma-separated: noise, bite, shards, dask")
    args = parser.parse_args()
    args.work.mkdir(parents=True, exist_ok=True)
    skip = set(args.skip.split(","))
    print(f"{args.players} players a profile ({PROFILES}), {args.matches} matches each, {args.workers} workers; "
          f"{load()}", flush=True)
    for name, step in (("noise", noise), ("bite", bite), ("shards", shards), ("dask", dask)):
        if name not in skip:
            step(args, args.work)


if __name__ == "__main__":
    main()
