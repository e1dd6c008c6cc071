#!/usr/bin/env python3
"""Bad-input campaigns against the real programs: every case is a run of torvane-sim (or of the window, under a
private Xvfb server) bounded in time and memory, classified by how it ended. The figures go in the README.

    bench/robust/campaigns.py content  [--cases 1500]   mutations of content/ (numbers, types, keys, lists,
                                                         references, template cycles, deep nesting, a 50 MB
                                                         file, invalid UTF-8, a FIFO, a link to /dev/zero)
    bench/robust/campaigns.py media    [--window]        models, sounds, pictures and fonts truncated, with bytes
                                                         flipped, or empty (--window: each also in the window)
    bench/robust/campaigns.py scripts  [--cases 2000]   mutated scenario scripts
    bench/robust/campaigns.py stored                     extremes and wrong types in every stored key, then a
                                                         match, both upgrades, a reload
    bench/robust/campaigns.py damaged  [--cases 500]    stores with a bit flipped, cut short, a page zeroed, a
                                                         log of garbage
    common: [--sim PATH] [--window-program PATH] [--jobs N] [--seed S] [--keep DIR]
            [--root DIR]   the tree whose content/ and tests/scenarios/ the cases start from (another build's,
                           to measure it: its programs and its content must go together)

An outcome is one of: "refused" (exit 3, a content error that names a file), "played" (exit 0), "script error"
(exit 2, with its line), "unexpected" (exit 4), "crash" (a signal), "hang" (past the time limit) or "memory"
(killed at the memory limit). Each campaign prints its counts and the cases that crashed or hung; --keep keeps
their folders. Sanitizer builds work too (--sim build/asan/apps/sim/torvane-sim): their reports are crashes.
"""
import argparse
import copy
import json
import os
import random
import re
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
SCENARIOS = os.path.join(ROOT, "tests/scenarios")
TIME_LIMIT = 60          # seconds a case may run
MEMORY_LIMIT = 2 << 30   # bytes of address space (the sanitizers reserve much more: they run without it)

MATCH_SCRIPT = "ui StartGame\nbot basic 60\nstate\nui UpgradeHealth\nui UprgradePower\nui LoadLevel Match\nframes 3\nstate\n"


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))


def run(command, sanitized, cwd=None, env=None):
    """Runs a case; returns (outcome, exit code, stdout, stderr)."""
    try:
        p = subprocess.run(command, capture_output=True, timeout=TIME_LIMIT, cwd=cwd, env=env,
                           preexec_fn=None if sanitized else limit_memory)
    except subprocess.TimeoutExpired:
        return "hang", None, "", ""
    out = p.stdout.decode("utf-8", "replace")
    err = p.stderr.decode("utf-8", "replace")
    code = p.returncode
    if "ERROR: AddressSanitizer" in err or "runtime error:" in err or "ERROR: LeakSanitizer" in err:
        return "crash", code, out, err
    if code < 0:
        return ("memory" if code == -9 else "crash"), code, out, err
    if code == 3:
        return ("refused" if re.search(r"content error: \S+", err) else "unexpected"), code, out, err
    if code == 4 and ("out of memory" in err or "bad_alloc" in err):
        return "memory", code, out, err
    return {0: "played", 2: "script error", 4: "unexpected"}.get(code, "unexpected"), code, out, err


def sanitized(sim):
    return "/asan/" in sim


def report(name, outcomes, failures, keep):
    counts = Counter(outcomes)
    print(f"{name}: {len(outcomes)} cases: " + ", ".join(f"{counts[k]} {k}" for k in
          ["refused", "played", "script error", "unexpected", "crash", "hang", "memory"] if counts[k]))
    for case, outcome, detail in failures:
        print(f"  {outcome}: {case}: {detail[-300:]}")
    if keep:
        print(f"  cases kept in {keep}")


# ---- content ----

TOKENS = ["1e400", "-1e400", "1e308", "-1e39", "1.5", "4294967296", "-2147483649", "18446744073709551615",
          "2147483647", "-2147483648", "-1", "0", "null", "true", "\"\"", "[]", "{}", "[0, 9]", "[3, 1]",
          "\"scenes/None.json\"", "\"None\"", "[1e308, 0, 0]"]


def json_files():
    files = []
    for folder, _, names in os.walk(CONTENT):
        if "/tools" in folder:
            continue
        files += [os.path.relpath(os.path.join(folder, n), CONTENT) for n in names if n.endswith(".json")]
    return sorted(files)


def nodes(value, path=()):
    yield path, value
    if isinstance(value, dict):
        for k, v in value.items():
            yield from nodes(v, path + (k,))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from nodes(v, path + (i,))


def set_at(doc, path, new):
    if not path:
        return new
    parent = doc
    for p in path[:-1]:
        parent = parent[p]
    parent[path[-1]] = new
    return doc


def mutate_content(folder, rng):
    """Applies one mutation to the copy of the content in `folder`; returns what it did."""
    files = json_files()
    kind = rng.choice(["token"] * 6 + ["type"] * 3 + ["drop"] * 3 + ["swap"] * 2 + ["rename", "long list", "cycle",
                       "nest", "huge", "utf8", "fifo", "zero", "missing"])
    file = rng.choice(files)
    path = os.path.join(folder, file)
    if kind == "huge":
        with open(path, "ab") as f:
            f.write(b" " * (50 << 20))
        return f"{file}: padded to 50 MB"
    if kind == "fifo":
        os.remove(path)
        os.mkfifo(path)
        return f"{file}: a FIFO"
    if kind == "zero":
        os.remove(path)
        os.symlink("/dev/zero", path)
        return f"{file}: a link to /dev/zero"
    if kind == "missing":
        os.remove(path)
        return f"{file}: missing"
    if kind == "utf8":
        text = open(path, "rb").read()
        at = text.find(b'"', rng.randrange(max(1, len(text))))
        text = text[:at + 1] + b"\xff\xfe\xc3" + text[at + 1:] if at >= 0 else b"\xff" + text
        open(path, "wb").write(text)
        return f"{file}: invalid UTF-8"
    if kind == "cycle":
        templates = [f for f in files if f.startswith("templates/")]
        a, b = rng.choice(templates), rng.choice(templates)
        for x, y in ((a, b), (b, a)):
            doc = json.load(open(os.path.join(folder, x)))
            doc["object"] = {"name": "Loop", "children": [doc.get("object", {}), {"template": y}]}
            json.dump(doc, open(os.path.join(folder, x), "w"))
        return f"{a} and {b} place each other"
    doc = json.load(open(path))
    all_nodes = list(nodes(doc))
    at, value = rng.choice(all_nodes)
    marker = "@@raw@@"
    raw = None
    if kind == "token":
        raw = rng.choice(TOKENS)
        doc = set_at(doc, at, marker)
    elif kind == "type":
        doc = set_at(doc, at, rng.choice([str(value), [value], {"value": value}, 7, None]))
    elif kind == "drop":
        container = [n for n in all_nodes if isinstance(n[1], (dict, list)) and n[1]]
        at, value = rng.choice(container)
        if isinstance(value, dict):
            del value[rng.choice(list(value))]
        else:
            del value[rng.randrange(len(value))]
    elif kind == "swap":
        doc = set_at(doc, at, copy.deepcopy(rng.choice(all_nodes)[1]))
    elif kind == "rename":
        objects = [n for n in all_nodes if isinstance(n[1], dict) and n[1]]
        at, value = rng.choice(objects)
        key = rng.choice(list(value))
        value[key + "x"] = value.pop(key)
    elif kind == "long list":
        lists = [n for n in all_nodes if isinstance(n[1], list) and n[1]]
        if lists:
            at, value = rng.choice(lists)
            value.extend([value[0]] * 20000)
    elif kind == "nest":
        # Written as text: deeper than Python's own JSON writer recurses.
        depth = rng.choice([70, 300, 5000])
        opener, closer = ('{"children": [', ']}') if rng.random() < 0.5 else ("[", "]")
        raw = opener * depth + json.dumps(value) + closer * depth
        doc = set_at(doc, at, marker)
    text = json.dumps(doc, indent=1)
    if raw is not None:
        text = text.replace(json.dumps(marker), raw, 1)
    open(path, "w").write(text)
    shown = raw if raw is None or len(raw) < 40 else raw[:20] + "..."
    return f"{file}: {kind} at /{'/'.join(map(str, at))}" + (f" = {shown}" if shown else "")


def content_campaign(args):
    work = tempfile.mkdtemp(prefix="torvane-content-campaign-")
    script = os.path.join(work, "script.txt")
    open(script, "w").write(MATCH_SCRIPT)

    def one(i):
        folder = os.path.join(work, str(i))
        shutil.copytree(CONTENT, folder, symlinks=True, ignore=shutil.ignore_patterns("tools", "*.py"))
        what = mutate_content(folder, random.Random(args.seed * 1000003 + i))
        outcome, code, out, err = run([args.sim, "--content", folder, "--script", script, "--save",
                                       os.path.join(folder, "save.db")], sanitized(args.sim))
        if outcome == "refused" and os.path.exists(os.path.join(folder, "save.db")):
            outcome = "unexpected"  # a content error after the store was opened
        return what, outcome, err, folder
    outcomes, failures = finish(work, range(args.cases), one, args)
    report("content", outcomes, failures, args.keep)


def finish(work, cases, one, args, with_results=False):
    """Runs the cases on the pool; each case's folder goes once it is done, unless it failed and --keep is set."""
    def wrapped(case):
        what, outcome, detail, folder = one(case)
        failed = outcome in ("crash", "hang", "memory", "unexpected")
        if failed and args.keep:
            shutil.copytree(folder, os.path.join(args.keep, os.path.basename(folder)), symlinks=True,
                            ignore_dangling_symlinks=True, dirs_exist_ok=True)
        shutil.rmtree(folder, ignore_errors=True)
        return what, outcome, detail
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(wrapped, cases))
    outcomes = [r[1] for r in results]
    failures = [r for r in results if r[1] in ("crash", "hang", "memory", "unexpected")]
    shutil.rmtree(work, ignore_errors=True)
    return (outcomes, failures, results) if with_results else (outcomes, failures)


# ---- media ----

def media_files():
    out = []
    for folder, _, names in os.walk(CONTENT):
        if "/tools" in folder:
            continue
        for n in names:
            if os.path.splitext(n)[1] in (".glb", ".wav", ".ogg", ".png", ".ttf"):
                out.append(os.path.relpath(os.path.join(folder, n), CONTENT))
    return sorted(out)


def media_campaign(args):
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="torvane-media-campaign-")
    cases = []
    for file in media_files():
        size = os.path.getsize(os.path.join(CONTENT, file))
        damages = [("empty", 0)] + [("cut to %d%%" % p, size * p // 100) for p in (1, 10, 50, 90, 99)]
        damages += [("flipped at %d" % at, at) for at in sorted(rng.randrange(size) for _ in range(6))]
        cases += [(len(cases) + i, file, what, arg, rng.randrange(8)) for i, (what, arg) in enumerate(damages)]
    script = os.path.join(work, "script.txt")
    open(script, "w").write(MATCH_SCRIPT)

    def one(case):
        index, file, what, arg, bit = case
        folder = os.path.join(work, str(index))
        shutil.copytree(CONTENT, folder, ignore=shutil.ignore_patterns("tools", "*.py"))
        path = os.path.join(folder, file)
        data = bytearray(open(path, "rb").read())
        if what.startswith("flipped"):
            data[arg] ^= 1 << bit
        else:
            data = data[:arg]
        open(path, "wb").write(data)
        what = f"{file} {what}"
        outcome, code, out, err = run([args.sim, "--content", folder, "--script", script], sanitized(args.sim))
        if outcome == "refused" and file not in err:
            outcome = "unexpected"  # refused, but not for the damaged file
        if args.window and outcome in ("played", "refused"):
            w_outcome, w_code, _, w_err = run(["xvfb-run", "-a", args.window_program, "--content", folder,
                                               "--frames", "120", "--mute"], True)
            if w_outcome not in ("played", "refused"):
                return what + " (window)", w_outcome, w_err, folder
            if w_outcome != outcome:
                return what + " (window)", "unexpected", f"the window {w_outcome}, the simulator {outcome}", folder
        return what, outcome, err, folder
    outcomes, failures, results = finish(work, cases, one, args, with_results=True)
    report("media" + (" (simulator and window)" if args.window else ""), outcomes, failures, args.keep)
    # Which damage goes unseen: a flip in data no checksum of the format covers.
    by_kind = Counter((os.path.splitext(w.split(" ")[0])[1], w.split(" ", 1)[1].split(" ")[0], o) for w, o, _ in results)
    for (ext, damage, outcome), n in sorted(by_kind.items()):
        print(f"  {ext} {damage}: {n} {outcome}")


# ---- scripts ----

def script_campaign(args):
    rng = random.Random(args.seed)
    sources = [os.path.join(SCENARIOS, f) for f in sorted(os.listdir(SCENARIOS)) if f.endswith(".txt")]
    words = ["frames", "wait", "until", "ui", "shop", "swipe", "bot", "pause", "resume", "restart", "save", "store",
             "text", "state", "fighter", "bone", "expect", "1e9", "-1", "999999999999", "nan", "inf", "\"", "#",
             "N", "W", "skin", "weapon", "Match", "GameOverWin", "Coins_Key", "int", "bool", "UnlockType", "\x00"]
    work = tempfile.mkdtemp(prefix="torvane-script-campaign-")
    cases = []
    for i in range(args.cases):
        lines = open(rng.choice(sources)).read().split("\n")
        for _ in range(rng.randint(1, 4)):
            op = rng.random()
            at = rng.randrange(len(lines))
            if op < 0.3:
                tokens = lines[at].split(" ")
                tokens[rng.randrange(len(tokens))] = rng.choice(words)
                lines[at] = " ".join(tokens)
            elif op < 0.5:
                del lines[at]
                if not lines:
                    lines = [""]
            elif op < 0.7:
                lines.insert(at, lines[rng.randrange(len(lines))])
            elif op < 0.85:
                lines[at] = lines[at][:rng.randrange(len(lines[at]) + 1)]
            else:
                lines.insert(at, "".join(chr(rng.randrange(1, 256)) for _ in range(rng.randrange(1, 40))))
        path = os.path.join(work, f"{i}.txt")
        open(path, "w", encoding="latin-1").write("\n".join(l for l in lines if not l.startswith("#!")))
        cases.append(path)

    def one(path):
        folder = path + ".run"
        os.makedirs(folder)
        shutil.copy(path, folder)
        outcome, code, out, err = run([args.sim, "--script", path], sanitized(args.sim), cwd=folder)
        if outcome == "script error" and not re.search(r"^script:\d+: ", err, re.M):
            outcome = "unexpected"
        return os.path.basename(path), outcome, err, folder
    outcomes, failures = finish(work, cases, one, args)
    report("scripts", outcomes, failures, args.keep)


# ---- stored values ----

FIXED_KEYS = ["Coins_Key", "SelectedSkin_Key", "SelectedWeapon_Key", "SelectedLevel_Key", "LevelPhaseNo_Key",
              "CoinsReward_Key;", "PlayerPower_Key", "PlayerHealth_Key", "AgentPower_Key", "AgentHealth_Key",
              "PowerPrice_Key", "HealthPrice_Key"]
FLAG_KEYS = ["VibrateOn_Key", "SfxOn_Key", "HasViewedTutorial_Key"]
ITEM_SUFFIXES = ["_IsUnlocked_Key", "_IsClaimed_Key", "_UnlockType_Key", "_UnlockLevel_Key"]
INTS = [-2147483648, -2147483647, -100, -1, 0, 1, 2, 9, 10, 11, 1000, 1 << 30, 2147483646, 2147483647]
WRONG = [("text", "'lots'"), ("text", "'1e9'"), ("real", "1.75"), ("blob", "x'01'"), ("int64", "4294967296")]
SHOWN = ["cointext", "coinsRewardText", "healthPriceText", "powerPriceText", "player.healthText",
         "agent.healthText", "player.powerText", "agent.powerText", "levelText"]


def old_store(path, key, type_name, value_sql):
    """A store as an older build made it (its table not STRICT), holding one value of any kind."""
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID")
    db.execute(f"INSERT INTO entries VALUES (?, ?, {value_sql})", (key, type_name))
    db.commit()
    db.close()


def stored_campaign(args):
    work = tempfile.mkdtemp(prefix="torvane-stored-campaign-")
    cases = []
    items = [f"Skin_{i}" for i in range(6)] + [f"Weapon_{i}" for i in range(6)]
    for key in FIXED_KEYS:
        cases += [(key, "int", str(v)) for v in INTS] + [(key, "int", w) for w in WRONG]
    for key in FLAG_KEYS:
        cases += [(key, "bool", v) for v in ("true", "false")] + [(key, "int", "1"), (key, "bool", ("text", "'yes'"))]
    for item in items:
        for suffix in ITEM_SUFFIXES:
            key = item + suffix
            if suffix.endswith("UnlockType_Key"):
                cases += [(key, "UnlockType", str(v)) for v in (0, 1, 2, -1, 2147483647)]
            elif suffix.endswith("UnlockLevel_Key"):
                cases += [(key, "int", str(v)) for v in (-2147483648, -1, 0, 9, 2147483647)]
            else:
                cases += [(key, "bool", v) for v in ("true", "false")] + [(key, "int", "5")]
    script = ("restart\nstate\n" + "".join(f"text {s}\n" for s in SHOWN) + "ui StartGame\nbot basic 60\nstate\n" +
              "".join(f"text {s}\n" for s in SHOWN) + "ui UpgradeHealth\nui UprgradePower\nui LoadLevel Match\n"
              "frames 3\nstate\n" + "".join(f"text {s}\n" for s in SHOWN))

    def one(index_case):
        index, (key, type_name, value) = index_case
        folder = os.path.join(work, str(index))
        os.makedirs(folder)
        store = os.path.join(folder, "save.db")
        if isinstance(value, tuple):
            old_store(store, key, type_name, value[1])
            text = script
            what = f"{key} = {value[1]} ({value[0]}, an older store)"
        else:
            text = f"save {key} {type_name} {value}\n" + script
            what = f"{key} = {value} ({type_name})"
        open(os.path.join(folder, "script.txt"), "w").write(text)
        outcome, code, out, err = run([args.sim, "--save", store, "--script", os.path.join(folder, "script.txt")],
                                      sanitized(args.sim))
        if outcome != "played":
            return what, outcome, err
        # A broken start: an error line, or a fighter without health at the start of a match.
        states = re.findall(r"^state .*$", out, re.M)
        errors = [l for l in out.split("\n") if l.startswith("error: ") and "the save holds" not in l]
        shown = re.findall(r"^text (\S+) = (.*)$", out, re.M)
        negative = [f"{f} = {t}" for f, t in shown if re.search(r"-\d", t)]
        if len(states) != 3 or errors or "player.health=0 " in states[0] or "agent.health=0 " in states[0]:
            return what, "broken", "; ".join(errors[:3]) or states[0] if states else "no state"
        if negative:
            return what, "silent", "shown: " + ", ".join(negative[:3])
        return what, "played", ""
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, enumerate(cases)))
    shutil.rmtree(work, ignore_errors=True)
    counts = Counter(r[1] for r in results)
    print(f"stored values: {len(results)} cases: " + ", ".join(f"{v} {k}" for k, v in sorted(counts.items())))
    for what, outcome, detail in results:
        if outcome != "played":
            print(f"  {outcome}: {what}: {detail[-300:]}")


# ---- damaged stores ----

def damaged_campaign(args):
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="torvane-damaged-campaign-")
    base = os.path.join(work, "base.db")
    subprocess.run([args.sim, "--save", base, "--bot", "basic", "--matches", "5", "--seed", "3"], capture_output=True)
    reference = os.path.join(work, "reference.txt")
    open(reference, "w").write("state\n")
    listing = subprocess.run([args.sim, "--save", base, "--script", reference], capture_output=True, text=True).stdout
    data = open(base, "rb").read()
    pages = len(data) // 4096

    def entries(path):
        """What SQLite itself reads from a copy of the file (the file itself stays untouched, and unlocked)."""
        copy = path + ".read"
        shutil.copy(path, copy)
        db = None
        try:
            db = sqlite3.connect(f"file:{copy}?mode=ro", uri=True)
            return db.execute("SELECT key, type, value FROM entries ORDER BY key").fetchall()
        except sqlite3.Error:
            return None
        finally:
            if db:
                db.close()
            for f in (copy, copy + "-wal", copy + "-shm"):
                if os.path.exists(f):
                    os.remove(f)
    good = entries(base)
    cases = []
    for i in range(args.cases):
        damaged = bytearray(data)
        r = rng.random()
        if r < 0.4:
            at = rng.randrange(100)
            what = f"header byte {at} bit flipped"
            damaged[at] ^= 1 << rng.randrange(8)
        elif r < 0.75:
            at = rng.randrange(len(damaged))
            what = f"byte {at} bit flipped"
            damaged[at] ^= 1 << rng.randrange(8)
        elif r < 0.85:
            at = rng.randrange(len(damaged))
            what = f"cut to {at} bytes"
            damaged = damaged[:at]
        elif r < 0.95:
            page = rng.randrange(pages)
            what = f"page {page + 1} zeroed"
            damaged[page * 4096:(page + 1) * 4096] = bytes(4096)
        else:
            what = "a log of garbage beside it"
        cases.append((i, what, bytes(damaged)))
    script = os.path.join(work, "script.txt")
    open(script, "w").write(MATCH_SCRIPT)

    def one(case):
        i, what, damaged = case
        folder = os.path.join(work, str(i))
        os.makedirs(folder)
        store = os.path.join(folder, "save.db")
        open(store, "wb").write(damaged)
        if what.startswith("a log"):
            open(store + "-wal", "wb").write(bytes(rng.randrange(256) for _ in range(5000)))
        before = entries(store)
        outcome, code, out, err = run([args.sim, "--save", store, "--script", script], sanitized(args.sim))
        if outcome != "played":
            return what, outcome, err
        aside = [f for f in os.listdir(folder) if re.fullmatch(r"save\.db\.damaged-[0-9-]+", f)]
        lines = [l for l in out.split("\n") if "is damaged or not a save" in l]
        if "in-memory store" in out:
            return what, "broken", "played on in memory: " + " | ".join(l for l in out.split("\n") if "save" in l)
        if aside:
            kept = open(os.path.join(folder, aside[0]), "rb").read()
            if len(aside) != 1 or len(lines) != 1 or kept != damaged:
                return what, "broken", f"{len(aside)} set aside, {len(lines)} lines, bytes kept: {kept == damaged}"
            return what, "set aside", ""
        if before == good:
            return what, "read whole", ""
        return what, "changed unseen", f"{len(before or [])} entries read, {len(good)} written"
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, cases))
    shutil.rmtree(work, ignore_errors=True)
    counts = Counter(r[1] for r in results)
    print(f"damaged stores: {len(results)} cases: " + ", ".join(f"{v} {k}" for k, v in sorted(counts.items())))
    for what, outcome, detail in results:
        if outcome not in ("set aside", "read whole", "changed unseen"):
            print(f"  {outcome}: {what}: {detail[-300:]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("campaign", choices=["content", "media", "scripts", "stored", "damaged"])
    parser.add_argument("--sim", default=os.path.join(ROOT, "build/default/apps/sim/torvane-sim"))
    parser.add_argument("--window-program", default=os.path.join(ROOT, "build/default/apps/torvane/torvane"))
    parser.add_argument("--window", action="store_true", help="media: each case also in the window under Xvfb")
    parser.add_argument("--cases", type=int)
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", help="a folder for the cases that failed (content, media, scripts)")
    parser.add_argument("--root", default=ROOT)
    args = parser.parse_args()
    global CONTENT, SCENARIOS
    CONTENT = os.path.join(os.path.abspath(args.root), "content")
    SCENARIOS = os.path.join(os.path.abspath(args.root), "tests/scenarios")
    args.sim = os.path.abspath(args.sim)
    defaults = {"content": 1500, "scripts": 2000, "damaged": 500}
    if args.cases is None:
        args.cases = defaults.get(args.campaign, 0)
    print(f"load average before: {os.getloadavg()[0]:.1f}", file=sys.stderr)
    {"content": content_campaign, "media": media_campaign, "scripts": script_campaign, "stored": stored_campaign,
     "damaged": damaged_campaign}[args.campaign](args)
    print(f"load average after: {os.getloadavg()[0]:.1f}", file=sys.stderr)


if __name__ == "__main__":
    main()
