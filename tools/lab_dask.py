#!/usr/bin/python3
"""Runs a balance-lab campaign as shards on a Dask cluster and merges them into one report.

Each shard is one task: on its worker it runs the native torvane-sim with --shard K/N --workers 1 into a
folder of its own and sends that folder's two files (matches.csv and campaign.txt) back. This machine then
writes them into shard folders and runs torvane-sim --merge, whose report has the CSV files a single run of
the same campaign would have written.

Every worker needs, at the same paths as given here: the native torvane-sim (--sim; the same build as this
machine's, since --merge refuses shards of different builds) and the content folder (--content, or the
simulator's built-in one). The workers need neither gnuplot nor this repository; this machine needs
torvane-sim and gnuplot for the merge. A worker runs as many shards at once as it has threads.

    tools/lab_dask.py --report DIR [--scheduler tcp://HOST:8786 | --local-workers N] [--shards N]
                      [--sim PATH] [--content DIR] --campaign MATCHES --players P --profile NAMES [--seed S]

Without --scheduler a local cluster of --local-workers worker processes (default: this machine's cores) is
started for the run and stopped after it. Exit codes: 0 done, 1 a shard or the merge failed, 2 bad usage,
130 stopped by Ctrl-C.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

DEFAULT_SIM = Path(__file__).resolve().parent.parent / "build" / "default" / "apps" / "sim" / "torvane-sim"
SHARD_FILES = ("matches.csv", "campaign.txt")


def run_shard(sim, campaign, content, k, n):
    """On a worker: plays shard k of n; returns its files, or what went wrong."""
    import socket

    host = socket.gethostname()
    if not (os.path.isfile(sim) and os.access(sim, os.X_OK)):
        return {"k": k, "host": host, "error": f"no simulator at {sim} (every worker needs the native "
                                               f"torvane-sim at that path)"}
    if content and not os.path.isdir(content):
        return {"k": k, "host": host, "error": f"no content folder at {content} (every worker needs it at "
                                               f"that path)"}
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="torvane-shard-") as scratch:
        out = os.path.join(scratch, "shard")
        command = [sim, *campaign, "--shard", f"{k}/{n}", "--workers", "1", "--report", out]
        if content:
            command += ["--content", content]
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if done.returncode != 0:
            return {"k": k, "host": host, "error": f"torvane-sim exited with {done.returncode}: "
                                                   f"{done.stderr.strip()}"}
        files = {}
        for name in SHARD_FILES:
            with open(os.path.join(out, name), "rb") as f:
                files[name] = f.read()
    return {"k": k, "host": host, "files": files, "seconds": time.monotonic() - started}


def parse(argv):
    parser = argparse.ArgumentParser(
        prog="lab_dask.py", description=__doc__.split("\n\n")[0],
        epilog="Each worker needs the native torvane-sim at --sim and the content at --content (same build and "
               "content as this machine's). Exit codes: 0 done, 1 a shard or the merge failed, 2 bad usage, "
               "130 stopped.")
    parser.add_argument("--report", required=True, metavar="DIR", help="the merged report's folder")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running Dask scheduler (tcp://HOST:8786)")
    where.add_argument("--local-workers", type=int, metavar="N",
                       help="start a local cluster of N worker processes (default: one per core)")
    parser.add_argument("--shards", type=int, metavar="N",
                        help="shards to split the players into (default: four per worker thread, at most one per "
                             "player)")
    parser.add_argument("--sim", default=str(DEFAULT_SIM), metavar="PATH",
                        help="torvane-sim on the workers and here (default: %(default)s)")
    parser.add_argument("--content", metavar="DIR", help="the content folder on the workers (default: built in)")
    parser.add_argument("--campaign", required=True, type=int, metavar="MATCHES", help="matches a player")
    parser.add_argument("--players", required=True, type=int, metavar="P", help="players a profile")
    parser.add_argument("--profile", required=True, metavar="NAMES", help="the profiles, as torvane-sim takes them")
    parser.add_argument("--seed", type=int, default=1, metavar="S", help="the run's seed (default 1)")
    args = parser.parse_args(argv)
    for name in ("campaign", "players", "shards", "local_workers"):
        value = getattr(args, name)
        if value is not None and value < 1:
            parser.error(f"--{name.replace('_', '-')} takes a whole number of 1 or more")
    if args.seed < 0:
        parser.error("--seed takes a whole number of 0 or more")
    return args


def check_campaign(sim, campaign, content):
    """Has torvane-sim refuse a bad profile or flag here, once, before any worker is asked: a shard of no
    players (the first of very many) runs nothing but the checks. Returns the profiles it names and the content
    folder it plays, or an exit code."""
    with tempfile.TemporaryDirectory(prefix="torvane-check-") as scratch:
        command = [sim, *campaign, "--shard", "1/999999", "--report", os.path.join(scratch, "check")]
        if content and os.path.isdir(content):
            command += ["--content", content]
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if done.returncode != 0:
            sys.stderr.write(done.stderr)
            return done.returncode
        lines = Path(scratch, "check", "campaign.txt").read_text().splitlines()
    profiles = [line for line in lines if line.startswith("profile=")]
    folder = next((line[len("content="):] for line in lines if line.startswith("content=")), content)
    return profiles, folder


def main(argv):
    args = parse(argv)
    sim = os.path.abspath(args.sim)
    content = os.path.abspath(args.content) if args.content else None
    if not os.access(sim, os.X_OK):
        print(f"lab_dask.py: no torvane-sim at {sim} (build it, or name it with --sim)", file=sys.stderr)
        return 2
    campaign = ["--campaign", str(args.campaign), "--players", str(args.players), "--profile", args.profile,
                "--seed", str(args.seed)]
    checked = check_campaign(sim, campaign, content)
    if isinstance(checked, int):
        return checked
    profiles, content_folder = checked

    from dask.distributed import Client, LocalCluster, as_completed

    cluster = None
    if args.scheduler:
        try:
            client = Client(args.scheduler, timeout=30)
        except OSError as e:
            print(f"lab_dask.py: cannot reach the scheduler {args.scheduler}: {e}", file=sys.stderr)
            return 1
    else:
        workers = args.local_workers or len(os.sched_getaffinity(0))
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None,
                               silence_logs=40)
        client = Client(cluster)
    shard_dir = None
    futures = []
    try:
        threads = sum(client.nthreads().values())
        players = args.players * len(profiles)
        shards = min(args.shards or 4 * max(1, threads), players)
        print(f"lab_dask: {shards} shards of {players} players on {len(client.nthreads())} workers "
              f"({threads} threads); each worker needs the simulator {sim} and the content {content_folder}",
              file=sys.stderr)
        started = time.monotonic()
        futures = [client.submit(run_shard, sim, campaign, content, k, shards, pure=False)
                   for k in range(1, shards + 1)]
        report = Path(args.report).resolve()
        report.parent.mkdir(parents=True, exist_ok=True)
        shard_dir = Path(tempfile.mkdtemp(prefix=f".{report.name}.shards-", dir=report.parent))
        done = 0
        for future in as_completed(futures):
            result = future.result()
            if "error" in result:
                print(f"lab_dask: shard {result['k']}/{shards} on {result['host']}: {result['error']}",
                      file=sys.stderr)
                return 1
            folder = shard_dir / f"shard-{result['k']}"
            folder.mkdir()
            for name, data in result["files"].items():
                (folder / name).write_bytes(data)
            done += 1
            print(f"lab_dask: shard {result['k']}/{shards} done on {result['host']} in {result['seconds']:.1f} s "
                  f"({done} of {shards})", file=sys.stderr)
        played = time.monotonic() - started
        merge = subprocess.run([sim, "--merge", *[str(shard_dir / f"shard-{k}") for k in range(1, shards + 1)],
                                "--report", str(report)])
        if merge.returncode != 0:
            return 1
        print(f"lab_dask: {shards} shards played in {played:.1f} s, merged in "
              f"{time.monotonic() - started - played:.1f} s; report in {report}", file=sys.stderr)
        return 0
    except KeyboardInterrupt:
        print("lab_dask: stopped", file=sys.stderr)
        return 130
    finally:
        for future in futures:
            future.cancel()
        client.close()
        if cluster is not None:
            cluster.close()
        if shard_dir is not None:
            shutil.rmtree(shard_dir, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    sys.exit(main(sys.argv[1:]))
