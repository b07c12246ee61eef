#!/usr/bin/python3
"""The difficulty curve of the shipped levels: sweeps with the simulator's bots, the limit
tuner, the star scores, and the tables and plot in docs/.

  tools/balance/curve.py tune [LEVEL ...]   set each level's limit so that the greedy bot (at a
                                            person's pace on timed levels) meets its target
  tools/balance/curve.py stars [LEVEL ...]  two and three stars from the greedy bot's winning
                                            scores, so that first wins open the region gates
  tools/balance/curve.py sweep [LEVEL ...]  every bot on every level -> levels/curve.jsonl
  tools/balance/curve.py report             hearts, stars and band checks of levels/curve.jsonl
  tools/balance/curve.py docs               levels/curve.jsonl -> docs/levels.md tables and
                                            docs/levels-curve.png

The bands a difficulty allows are in levels/bands.txt; the build is build/release (targets
merryden-sim and merryden-level; MERRYDEN_BUILD names another). MERRYDEN_JOBS sets the games
played at once (default 6). The plot needs python3-cairo (tools/art/setup.sh installs it).
"""
import concurrent.futures
import json
import math
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("MERRYDEN_BUILD", os.path.join(ROOT, "build", "release"))
SIM = os.path.join(BUILD, "tools", "merryden-sim")
LEVEL_TOOL = os.path.join(BUILD, "tools", "merryden-level")
LEVELS = 90
REGION = 15
RUNS = 200
THINK = 2  # seconds a person looks at the board before a move
GENEROUS = ("tutorial", "easy", "breather")
CHALLENGES = ("medium", "hard", "pinch")
JOBS = int(os.environ.get("MERRYDEN_JOBS", "6"))
# The tuner aims a little inside each band, at its upper part for the heart budget: a region of
# 15 levels may cost a casual player at most 10 hearts before each level is won once.
TARGET = {"medium": 0.79, "hard": 0.60, "pinch": 0.36}
MARGIN = 0.03  # levels meant to be won keep this much above their lowest
# The region gates of the map: stars needed to open the level.
GATES = {16: 36, 31: 80, 46: 115, 61: 150, 76: 185}
HEART_BUDGET = 10
REFILL_HOURS = 0.5  # one heart every 30 minutes


def source_path(n):
    return os.path.join(ROOT, "levels", "level_%02d.txt" % n)


def data_path(n):
    return os.path.join(ROOT, "assets", "data", "map_%d.dat" % n)


def curve_path():
    return os.path.join(ROOT, "levels", "curve.jsonl")


def read_bands():
    """difficulty -> {"greedy": (lowest, highest), "search": highest or None, "random": lowest or
    None}"""
    bands = {}
    with open(os.path.join(ROOT, "levels", "bands.txt")) as f:
        for line in f:
            words = line.split("#")[0].split()
            if words:
                num = [None if w == "-" else float(w) for w in words[1:5]]
                bands[words[0]] = {"greedy": (num[0], num[1]), "search": num[2], "random": num[3]}
    return bands


def difficulty(n):
    with open(source_path(n)) as f:
        for line in f:
            if line.startswith("difficulty "):
                return line.split()[1]
    raise SystemExit("%s has no difficulty line" % source_path(n))


def is_timed(text):
    return limit_of(text)[0] == "seconds"


def play(path, bot, runs=RUNS, jobs=JOBS, seed=1, think=0):
    args = [SIM, "--bot", bot, "--runs", str(runs), "--seed", str(seed), "--jobs", str(jobs), "--file", path]
    if think:
        args += ["--think", str(think)]
    out = subprocess.run(args, capture_output=True, text=True)
    if out.returncode != 0 or not out.stdout.strip():
        raise RuntimeError("%s: %s" % (path, out.stderr[-500:]))
    return json.loads(out.stdout.strip().splitlines()[-1])


def with_limit(text, limit):
    return re.sub(r"^limit (moves|seconds) \d+", lambda m: "limit %s %d" % (m.group(1), limit), text,
                  count=1, flags=re.M)


def limit_of(text):
    m = re.search(r"^limit (moves|seconds) (\d+)", text, flags=re.M)
    return m.group(1), int(m.group(2))


def compile_to(text, out_path):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text)
    try:
        r = subprocess.run([LEVEL_TOOL, "compile", f.name, out_path], capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError("compile: " + r.stdout + r.stderr)
    finally:
        os.unlink(f.name)


def casual_report(row):
    """The greedy bot's line that stands for a casual player: at a person's pace on timed levels."""
    return row.get("greedyThink") or row["greedy"]


def tune_level(n, bands, workdir):
    """The limit (moves, or seconds in steps of 5) whose casual pass rate comes closest to the
    level's target; levels meant to be won get the smallest limit at or above their lowest plus a
    margin, and never less than they have (on guided levels the random bot must pass too)."""
    text = open(source_path(n)).read()
    kind = difficulty(n)
    timed = is_timed(text)
    unit, start = limit_of(text)
    step = 1 if unit == "moves" else 5
    path = os.path.join(workdir, "map_%d.dat" % n)
    cache = {}

    def rates(limit):
        if limit not in cache:
            compile_to(with_limit(text, limit), path)
            r = {"casual": play(path, "greedy", think=THINK if timed else 0)["passRate"]}
            if bands[kind]["random"] is not None:
                r["random"] = play(path, "random")["passRate"]
            cache[limit] = r
        return cache[limit]

    def strong(limit):
        r = rates(limit)
        if "search" not in r:
            compile_to(with_limit(text, limit), path)
            r["search"] = play(path, "search", think=THINK if timed else 0)["passRate"]
        return r["search"]

    if kind in GENEROUS:
        def good(limit):
            r = rates(limit)
            return r["casual"] >= bands[kind]["greedy"][0] + MARGIN and \
                (bands[kind]["random"] is None or r["random"] >= bands[kind]["random"] + MARGIN)
        best = start
        while not good(best) and best < start * 3:
            best += step if best < start * 1.2 else 2 * step
    else:
        goal = TARGET[kind]
        # The pass rate rises with the limit: bracket the target, then halve the bracket.
        lo = hi = start
        if rates(start)["casual"] < goal:
            while rates(hi)["casual"] < goal and hi < start * 4:
                lo, hi = hi, hi + max(step, (hi // 3) // step * step)
        else:
            while rates(lo)["casual"] >= goal and lo > step:
                hi, lo = lo, max(step, lo - max(step, (lo // 4) // step * step))
        while hi - lo > step:
            mid = (lo + hi) // 2 // step * step
            if mid <= lo or mid >= hi:
                break
            if rates(mid)["casual"] >= goal:
                hi = mid
            else:
                lo = mid
        best = min((l for l in cache), key=lambda l: (abs(cache[l]["casual"] - goal), l))
        # A strong player must still meet a challenge: while the search bot passes too often,
        # take a move (or 5 seconds) off as long as the casual player stays inside the band.
        cap = bands[kind]["search"] - 0.01
        lowest = bands[kind]["greedy"][0] + 0.015
        while strong(best) > cap and best - step >= step and rates(best - step)["casual"] >= lowest:
            best -= step
    new = with_limit(text, best)
    open(source_path(n), "w").write(new)
    compile_to(new, data_path(n))
    return n, kind, start, best, rates(best)


def tune(levels):
    bands = read_bands()
    workdir = tempfile.mkdtemp(prefix="merryden-tune-")
    for n in levels:
        n, kind, start, best, got = tune_level(n, bands, workdir)
        print("level %2d %-8s limit %3d -> %3d, %s" % (n, kind, start, best,
                                                       ", ".join("%s %.3f" % kv for kv in got.items())),
              flush=True)


def stars_target(n):
    """The expected stars of a first win that the level should give: the first two regions need
    more (80 stars by level 31 is 2.67 a level), the later gates about 2.35 a level."""
    return 2.75 if n <= 2 * REGION else 2.45


def stars_level(n, workdir):
    """Two and three stars from the greedy bot's winning scores (at a person's pace on timed
    levels), measured with those stars out of reach (three stars change the refill). Two stars at
    the a-th and three at the b-th percentile with 1 + (1 - a) + (1 - b) the level's target. The
    one-star score stays: it is what finishing the goal always gives."""
    text = open(source_path(n)).read()
    m = re.search(r"^stars (\d+) (\d+) (\d+)", text, flags=re.M)
    one = int(m.group(1))
    path = os.path.join(workdir, "map_%d.dat" % n)
    compile_to(re.sub(r"^stars .*$", "stars %d %d %d" % (one, 2000000000, 2000000001), text, count=1,
                      flags=re.M), path)
    think = THINK if is_timed(text) else 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
        games = list(pool.map(lambda seed: play(path, "greedy", 1, 1, seed, think), range(1, RUNS + 1)))
    scores = sorted(g["scoreP50"] for g in games if g["wins"] == 1)
    if len(scores) < 10:
        return n, None

    def rank(p):
        return scores[max(0, min(len(scores) - 1, math.ceil(p * len(scores)) - 1))]

    spare = 3 - stars_target(n)
    a = min(0.5, spare * 0.3)
    b = spare - a
    # Round down to 100 points; each star above the last.
    two = max(one + 100, rank(a) // 100 * 100)
    three = max(two + 100, rank(b) // 100 * 100)
    new = re.sub(r"^stars .*$", "stars %d %d %d" % (one, two, three), text, count=1, flags=re.M)
    open(source_path(n), "w").write(new)
    compile_to(new, data_path(n))
    return n, (m.group(0), "stars %d %d %d" % (one, two, three))


def stars(levels):
    workdir = tempfile.mkdtemp(prefix="merryden-stars-")
    for n in levels:
        n, change = stars_level(n, workdir)
        print("level %2d: %s" % (n, "too few wins to measure" if change is None else "%s -> %s" % change),
              flush=True)


def file_hash(n):
    """FNV-1a (64 bits) of the level file, so that a sweep older than its level is noticed."""
    h = 0xcbf29ce484222325
    with open(data_path(n), "rb") as f:
        for byte in f.read():
            h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def sweep_level(n):
    text = open(source_path(n)).read()
    row = {"level": n, "difficulty": difficulty(n), "file": file_hash(n)}
    for bot in ("greedy", "search", "random"):
        row[bot] = play(data_path(n), bot)
    if is_timed(text):
        row["greedyThink"] = play(data_path(n), "greedy", think=THINK)
        row["searchThink"] = play(data_path(n), "search", think=THINK)
    return row


def read_curve():
    rows = {}
    if os.path.exists(curve_path()):
        for line in open(curve_path()):
            if line.strip():
                row = json.loads(line)
                rows[row["level"]] = row
    return rows


def sweep(levels):
    rows = read_curve()
    for n in levels:
        row = sweep_level(n)
        rows[n] = row
        print("level %2d %-8s greedy %.3f%s search %.3f random %.3f" % (
            n, row["difficulty"], row["greedy"]["passRate"],
            " (think %.3f)" % row["greedyThink"]["passRate"] if "greedyThink" in row else "",
            row["search"]["passRate"], row["random"]["passRate"]), flush=True)
        with open(curve_path(), "w") as f:
            for k in sorted(rows):
                f.write(json.dumps(rows[k], separators=(",", ":")) + "\n")


def expected_stars(report):
    """The mean stars of the games won (a first win), from a bot line's star counts."""
    s = report["stars"]
    won = s[1] + s[2] + s[3]
    return (s[1] + 2 * s[2] + 3 * s[3]) / won if won else 0.0


def problems(row, bands):
    """What puts a level of the sweep outside its bands, as a list of sentences."""
    band = bands[row["difficulty"]]
    lo, hi = band["greedy"]
    out = []
    c = casual_report(row)["passRate"]
    if not lo <= c <= hi:
        out.append("greedy %.3f outside %.2f-%.2f" % (c, lo, hi))
    # On a timed level a quicker player may pass more often than at a person's pace, not less.
    if "greedyThink" in row and row["greedy"]["passRate"] < lo:
        out.append("greedy without thinking %.3f below %.2f" % (row["greedy"]["passRate"], lo))
    if band["search"] is not None:
        key = "searchThink" if "searchThink" in row else "search"
        if row[key]["passRate"] > band["search"]:
            out.append("%s %.3f above %.3f" % (key, row[key]["passRate"], band["search"]))
    if band["random"] is not None and row["random"]["passRate"] < band["random"]:
        out.append("random %.3f below %.2f" % (row["random"]["passRate"], band["random"]))
    return out


def regions(rows):
    """Per region: hearts a casual player loses before winning each level once, and the stars of
    those first wins so far."""
    out = []
    total = 0.0
    for r in range(LEVELS // REGION):
        levels = [rows[n] for n in range(r * REGION + 1, (r + 1) * REGION + 1) if n in rows]
        hearts = sum(1 / max(casual_report(x)["passRate"], 0.005) - 1 for x in levels)
        total += sum(expected_stars(casual_report(x)) for x in levels)
        gate = (r + 1) * REGION + 1
        out.append({"region": r + 1, "first": r * REGION + 1, "last": (r + 1) * REGION, "hearts": hearts,
                    "hours": hearts * REFILL_HOURS, "stars": total, "gate": gate, "gateStars": GATES.get(gate)})
    return out


def report():
    bands = read_bands()
    rows = read_curve()
    bad = 0
    for n in sorted(rows):
        p = problems(rows[n], bands)
        if p:
            bad += 1
            print("level %2d %-8s %s" % (n, rows[n]["difficulty"], "; ".join(p)))
    for r in regions(rows):
        print("region %d (levels %d-%d): %.1f hearts (%.1f hours), %.1f stars by level %d%s" % (
            r["region"], r["first"], r["last"], r["hearts"], r["hours"], r["stars"], r["gate"],
            " (gate %d)" % r["gateStars"] if r["gateStars"] else ""))
    return 1 if bad else 0


def main(argv):
    if len(argv) < 2 or argv[1] not in ("tune", "stars", "sweep", "report", "docs"):
        print(__doc__)
        return 2
    levels = [int(a) for a in argv[2:]] or list(range(1, LEVELS + 1))
    if argv[1] == "tune":
        tune(levels)
    elif argv[1] == "stars":
        stars(levels)
    elif argv[1] == "sweep":
        sweep(levels)
    elif argv[1] == "report":
        return report()
    else:
        import curve_docs
        curve_docs.write(ROOT, read_bands())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
