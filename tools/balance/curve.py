#!/usr/bin/python3
"""The difficulty curve of the shipped levels: sweeps with the simulator's bots, the limit
tuner, and the table and plot in docs/.

  tools/balance/curve.py tune [LEVEL ...]   set each level's limit so that the search bot's pass
                                            rate meets its target on the curve
  tools/balance/curve.py stars [LEVEL ...]  two and three stars from the search bot's winning
                                            scores (10th and 40th percentile)
  tools/balance/curve.py sweep [LEVEL ...]  both bots on every level -> levels/curve.jsonl
  tools/balance/curve.py docs               levels/curve.jsonl -> docs/levels.md table and
                                            docs/levels-curve.png

The bands a difficulty allows are in levels/bands.txt; the build is build/release (targets
merryden-sim and merryden-level). The plot needs python3-cairo (tools/art/setup.sh installs it).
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
TUNE_RUNS = 64
SWEEP_RUNS = 200
GENEROUS = ("tutorial", "easy", "breather")
JOBS = int(os.environ.get("MERRYDEN_JOBS", "8"))


def source_path(n):
    return os.path.join(ROOT, "levels", "level_%02d.txt" % n)


def data_path(n):
    return os.path.join(ROOT, "assets", "data", "map_%d.dat" % n)


def read_bands():
    bands = {}
    with open(os.path.join(ROOT, "levels", "bands.txt")) as f:
        for line in f:
            line = line.split("#")[0].split()
            if line:
                bands[line[0]] = (float(line[1]), float(line[2]))
    return bands


def difficulty(n):
    with open(source_path(n)) as f:
        for line in f:
            if line.startswith("difficulty "):
                return line.split()[1]
    raise SystemExit("%s has no difficulty line" % source_path(n))


def target(n, kind, bands):
    """The pass rate the tuner aims at: inside the band, falling region by region for the
    medium and hard levels so that the curve keeps going down through the map."""
    lo, hi = bands[kind]
    region = (n - 1) // REGION  # 0 .. 5
    if kind == "pinch":
        return (lo + hi) / 2
    if kind in ("medium", "hard"):
        top = lo + 0.75 * (hi - lo)
        bottom = lo + 0.3 * (hi - lo)
        return top - (top - bottom) * max(0, region - 1) / 4
    return max(lo + 0.5 * (hi - lo), min(hi, 0.96))


def play(path, bot, runs, jobs=JOBS, seed=1):
    out = subprocess.run([SIM, "--bot", bot, "--runs", str(runs), "--seed", str(seed), "--jobs", str(jobs),
                          "--file", path], capture_output=True, text=True)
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


def tune_level(n, bands, workdir, jobs):
    text = open(source_path(n)).read()
    kind = difficulty(n)
    goal = target(n, kind, bands)
    unit, start = limit_of(text)
    step = 1 if unit == "moves" else 5
    path = os.path.join(workdir, "map_%d.dat" % n)
    cache = {}

    def rate(limit):
        if limit not in cache:
            compile_to(with_limit(text, limit), path)
            cache[limit] = play(path, "search", TUNE_RUNS, jobs)["passRate"]
        return cache[limit]

    # The levels meant to be won keep a generous limit: it only grows, and only when they fall
    # short of their band.
    if kind in GENEROUS and rate(start) >= bands[kind][0] + 0.03:
        return n, kind, goal, start, start, rate(start)
    # The pass rate rises with the limit: find the smallest limit that reaches the target.
    lo, hi = step, start
    while rate(hi) < goal and hi < start * 2:
        lo, hi = hi, hi * 2
    if rate(hi) < goal:
        # Some losses do not depend on the limit (a countdown, a stuck board): take the smallest
        # limit that comes within 0.02 of the best rate seen.
        top = max(cache.values())
        best = min(l for l, r in cache.items() if r >= top - 0.02)
    else:
        lo = max(step, lo)
        while hi - lo > step:
            mid = (lo + hi) // 2 // step * step
            if mid <= lo:
                break
            if rate(mid) >= goal:
                hi = mid
            else:
                lo = mid
        best = hi
        # Between the limit just below the target and the one reaching it, take the closer.
        if best - step in cache and abs(cache[best - step] - goal) < abs(cache[best] - goal) and \
                cache[best - step] >= bands[kind][0]:
            best = best - step
    open(source_path(n), "w").write(with_limit(text, best))
    compile_to(with_limit(text, best), data_path(n))
    return n, kind, goal, start, best, cache[best] if best in cache else rate(best)


def tune(levels):
    bands = read_bands()
    workdir = tempfile.mkdtemp(prefix="merryden-tune-")
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for n, kind, goal, start, best, got in pool.map(lambda n: tune_level(n, bands, workdir, JOBS // 2),
                                                        levels):
            print("level %2d %-8s target %.2f: limit %3d -> %3d, pass rate %.3f" % (n, kind, goal, start, best,
                                                                                    got), flush=True)


def stars_level(n, workdir):
    """Two and three stars from the search bot's winning scores: their 10th and 40th percentile
    (nearest rank), measured with those stars out of reach (three stars change the refill). The
    one-star score stays: it is what finishing the goal always gives."""
    text = open(source_path(n)).read()
    m = re.search(r"^stars (\d+) (\d+) (\d+)", text, flags=re.M)
    one = int(m.group(1))
    path = os.path.join(workdir, "map_%d.dat" % n)
    compile_to(re.sub(r"^stars .*$", "stars %d %d %d" % (one, 2000000000, 2000000001), text, count=1,
                      flags=re.M), path)
    with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
        games = list(pool.map(lambda seed: play(path, "search", 1, 1, seed), range(1, TUNE_RUNS + 1)))
    scores = sorted(g["scoreP50"] for g in games if g["wins"] == 1)
    if len(scores) < 8:
        return n, None
    def rank(p):
        return scores[max(0, min(len(scores) - 1, math.ceil(p * len(scores)) - 1))]
    # The map's region gates ask for about 2.4-2.7 stars a level (36 by level 16, 80 by 31, ...),
    # so a won level gives two stars in most games and three in more than half.
    # Round to 100 points; each star above the last.
    two = max(one + 100, int(round(rank(0.10), -2)))
    three = max(two + 100, int(round(rank(0.40), -2)))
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


def sweep(levels):
    rows = {}
    if os.path.exists(curve_path()):
        for line in open(curve_path()):
            if line.strip():
                row = json.loads(line)
                rows[row["level"]] = row
    for n in levels:
        row = {"level": n, "difficulty": difficulty(n), "file": file_hash(n)}
        for bot in ("greedy", "search"):
            row[bot] = play(data_path(n), bot, SWEEP_RUNS)
        rows[n] = row
        print("level %2d %-8s greedy %.3f search %.3f" % (n, row["difficulty"], row["greedy"]["passRate"],
                                                         row["search"]["passRate"]), flush=True)
    with open(curve_path(), "w") as f:
        for n in sorted(rows):
            f.write(json.dumps(rows[n], separators=(",", ":")) + "\n")


def curve_path():
    return os.path.join(ROOT, "levels", "curve.jsonl")


def main(argv):
    if len(argv) < 2 or argv[1] not in ("tune", "stars", "sweep", "docs"):
        print(__doc__)
        return 2
    levels = [int(a) for a in argv[2:]] or list(range(1, LEVELS + 1))
    if argv[1] == "tune":
        tune(levels)
    elif argv[1] == "stars":
        stars(levels)
    elif argv[1] == "sweep":
        sweep(levels)
    else:
        import curve_docs
        curve_docs.write(ROOT, read_bands())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
