"""The table of docs/levels.md and the plot docs/levels-curve.png, from levels/curve.jsonl and
the level sources."""
import json
import math
import os
import re

TABLE_BEGIN = "<!-- table: made by tools/balance/curve.py docs -->"
TABLE_END = "<!-- end of table -->"
ORDER = ["tutorial", "easy", "medium", "hard", "pinch", "breather"]


def parse_source(text):
    """The level's goal and limit lines and the mechanics its layers use, in play order."""
    info = {"title": "", "goal": "", "limit": "", "features": []}
    layers, layer, rows = {}, None, []
    for raw in text.split("\n"):
        line = raw.split("#")[0].rstrip()
        if not line.strip():
            continue
        m = re.match(r"^(\w+):\s*$", line.strip())
        if m:
            layer = m.group(1)
            layers[layer] = []
            continue
        if layer and raw.startswith(" "):
            layers[layer].extend(line.split())
            continue
        layer = None
        words = line.split()
        if words[0] == "title":
            info["title"] = " ".join(words[1:])
        elif words[0] == "goal":
            info["goal"] = " ".join(words[1:])
        elif words[0] == "limit":
            info["limit"] = "%s %s" % (words[2], words[1])
        elif words[0] == "colours":
            info["colours"] = sum(1 for w in words[1:] if int(w) > 0)
        elif words[0] == "portal":
            info["portal"] = True
        elif words[0] == "powers":
            info["randompowers"] = words[1:]
    f = []
    goal_kind = info["goal"].split()[0] if info["goal"] else ""
    f.append({"score": "score goal", "shells": "shell goal", "collect": "collect goal", "dropout": "drop-out goal",
              "walkers": "walker goal"}.get(goal_kind, goal_kind))
    if info["limit"].endswith("seconds"):
        f.append("seconds limit")

    def has(layer, pred):
        return any(pred(t) for t in layers.get(layer, []))

    if has("shells", lambda t: t not in (".", "0")) or has("pieces", lambda t: "S" in t):
        f.append("shells")
    if has("blocks", lambda t: t not in (".", "0")):
        f.append("crates")
    if has("pieces", lambda t: "L" in t):
        f.append("locks")
    if has("covers", lambda t: "w" in t):
        f.append("cobwebs")
    if has("covers", lambda t: "p" in t):
        f.append("pitch")
    if has("cells", lambda t: t.startswith("V")):
        f.append("volcanoes")
    if has("covers", lambda t: "s" in t):
        f.append("spiders")
    if has("pieces", lambda t: t.startswith("t")) or "trap" in info["goal"] or \
            any(p.startswith("totrap") for p in info.get("randompowers", [])):
        f.append("traps")
    if has("pieces", lambda t: t.startswith("d")) or info["goal"].startswith("dropout"):
        f.append("drop-outs")
    if has("cells", lambda t: t.startswith(("R", "E"))):
        f.append("road")
    if info.get("portal"):
        f.append("portals")
    powers = layers.get("powers", []) + [p.split(":")[0] for p in info.get("randompowers", [])]
    if any(p in ("c5", "c9") or p.startswith("countdown") for p in powers):
        f.append("countdowns")
    if any(p in ("~",) or p.startswith("colourchanger") for p in powers):
        f.append("colour changers")
    if any(p in ("m5", "m10") or p.startswith("moves") for p in powers):
        f.append("extra moves")
    if any(p == "?" or p.startswith("randompower") for p in powers):
        f.append("mystery")
    if any(p in ("-", "|", "b", "B", "*", "+") for p in powers):
        f.append("placed specials")
    if info.get("colours", 5) >= 6:
        f.append("six colours")
    info["features"] = f
    return info


# What the new-player guide shows on a guided level.
GUIDE = {1: "swapping", 2: "line pieces", 3: "range bombs", 5: "colour bombs", 6: "crates",
         10: "locks", 11: "the first prop", 12: "the second prop", 13: "drop-out pieces and exits"}


def goal_text(goal):
    words = goal.split()
    if not words:
        return ""
    if words[0] == "score":
        return "score %s" % words[1]
    if words[0] == "shells":
        return "break the shells"
    if words[0] == "collect":
        return "collect " + ", ".join(w.replace(":", " × ") for w in words[1:])
    if words[0] == "dropout":
        return "bring out " + ", ".join(w.replace(":", " × ") for w in words[1:] if ":" in w)
    if words[0] == "walkers":
        return "lead %s walker%s home" % (words[1], "" if words[1] == "1" else "s")
    return goal


def load(root):
    rows = []
    with open(os.path.join(root, "levels", "curve.jsonl")) as f:
        for line in f:
            if line.strip():
                rows.append(json.loads(line))
    return rows


def left(report, key):
    unit = "secondsLeft" if report["limitType"] == 2 else "movesLeft"
    v = report.get(unit + key)
    return "–" if v is None else ("%.1f" % v).rstrip("0").rstrip(".")


def casual(row):
    """The greedy bot's line that stands for a casual player: at a person's pace on timed levels."""
    return row.get("greedyThink") or row["greedy"]


def expected_stars(report):
    s = report["stars"]
    won = s[1] + s[2] + s[3]
    return (s[1] + 2 * s[2] + 3 * s[3]) / won if won else 0.0


def table(root, rows, bands):
    seen = set()
    out = ["| level | title | goal | brings in (new) / combines | limit | difficulty (greedy band) | greedy pass | "
           "greedy, 2 s a move | search pass | random pass | attempts | stars of a first win | "
           "left, best 5 % greedy / search |",
           "|---:|---|---|---|---|---|---:|---:|---:|---:|---:|---:|---:|"]
    for row in rows:
        n = row["level"]
        info = parse_source(open(os.path.join(root, "levels", "level_%02d.txt" % n)).read())
        features = list(dict.fromkeys(info["features"] + ([GUIDE[n]] if n in GUIDE else [])))
        new = [x for x in features if x not in seen]
        old = [x for x in features if x in seen and not x.endswith(("goal", "limit"))]
        seen.update(features)
        parts = []
        if new:
            parts.append("**" + ", ".join(new) + "**")
        if old:
            parts.append(", ".join(old))
        lo, hi = bands[row["difficulty"]]["greedy"]
        g, s, r, c = row["greedy"], row.get("searchThink") or row["search"], row["random"], casual(row)
        out.append("| %d | %s | %s | %s | %s | %s (%.2f–%.2f) | %.2f | %s | %.2f | %.2f | %.2f | %.2f | %s / %s |" % (
            n, info["title"], goal_text(info["goal"]), "; ".join(parts) or "–", info["limit"], row["difficulty"], lo,
            hi, g["passRate"], "%.2f" % row["greedyThink"]["passRate"] if "greedyThink" in row else "–",
            s["passRate"], r["passRate"], 1 / max(c["passRate"], 0.005), expected_stars(c), left(c, "Best5"),
            left(s, "Best5")))
    return "\n".join(out)


GATES = {16: 36, 31: 80, 46: 115, 61: 150, 76: 185}


def region_table(rows):
    out = ["| region | levels | difficulties | hearts lost | hours of refills | stars of first wins, all levels "
           "before the next region | the gate asks |",
           "|---:|---|---|---:|---:|---:|---:|"]
    by_level = {row["level"]: row for row in rows}
    stars = 0.0
    for r in range(len(rows) // 15):
        levels = [by_level[n] for n in range(15 * r + 1, 15 * r + 16) if n in by_level]
        kinds = {}
        for row in levels:
            kinds[row["difficulty"]] = kinds.get(row["difficulty"], 0) + 1
        mix = ", ".join("%d %s" % (kinds[k], k) for k in ORDER if k in kinds)
        hearts = sum(1 / max(casual(x)["passRate"], 0.005) - 1 for x in levels)
        stars += sum(expected_stars(casual(x)) for x in levels)
        gate = GATES.get(15 * r + 16)
        out.append("| %d | %d–%d | %s | %.1f | %.1f | %.1f | %s |" % (
            r + 1, 15 * r + 1, 15 * r + 15, mix, hearts, hearts / 2, stars,
            "%d (level %d)" % (gate, 15 * r + 16) if gate else "–"))
    return "\n".join(out)


REGIONS_BEGIN = "<!-- regions: made by tools/balance/curve.py docs -->"
REGIONS_END = "<!-- end of regions -->"


def replace_between(text, begin, end, body):
    a, b = text.index(begin) + len(begin), text.index(end)
    return text[:a] + "\n\n" + body + "\n\n" + text[b:]


def write_table(root, rows, bands):
    path = os.path.join(root, "docs", "levels.md")
    text = open(path).read()
    text = replace_between(text, TABLE_BEGIN, TABLE_END, table(root, rows, bands))
    text = replace_between(text, REGIONS_BEGIN, REGIONS_END, region_table(rows))
    open(path, "w").write(text)


COLOURS = {"tutorial": (0.45, 0.70, 0.95), "easy": (0.35, 0.75, 0.45), "medium": (0.95, 0.75, 0.25),
           "hard": (0.90, 0.45, 0.20), "pinch": (0.80, 0.20, 0.30), "breather": (0.55, 0.40, 0.80)}


def plot(root, rows, bands):
    import cairo
    w, h = 1400, 640
    left_, right_, top, bottom = 80, 30, 60, 90
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    c = cairo.Context(surface)
    c.set_source_rgb(1, 1, 1)
    c.paint()
    c.select_font_face("Quicksand", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    n = len(rows)

    def x(i):
        return left_ + (w - left_ - right_) * (i - 0.5) / n

    def y(v):
        return top + (h - top - bottom) * (1 - v)

    # Regions of 15 levels, shaded in turn; grid lines every 0.1.
    for r in range(0, n, 15):
        if (r // 15) % 2 == 1:
            c.set_source_rgb(0.95, 0.95, 0.97)
            c.rectangle(x(r + 0.5), top, x(r + 15.5) - x(r + 0.5), h - top - bottom)
            c.fill()
    c.set_line_width(1)
    c.set_font_size(14)
    for k in range(11):
        v = k / 10
        c.set_source_rgb(0.85, 0.85, 0.85)
        c.move_to(left_, y(v))
        c.line_to(w - right_, y(v))
        c.stroke()
        c.set_source_rgb(0.3, 0.3, 0.3)
        c.move_to(left_ - 40, y(v) + 5)
        c.show_text("%.1f" % v)
    for i in range(1, n + 1):
        if i % 5 == 0 or i == 1:
            c.move_to(x(i) - 8, h - bottom + 20)
            c.show_text(str(i))
    # Each level's band, as a bar in its difficulty's colour.
    for i, row in enumerate(rows, start=1):
        lo, hi = bands[row["difficulty"]]["greedy"]
        r, g, b = COLOURS[row["difficulty"]]
        c.set_source_rgba(r, g, b, 0.35)
        c.rectangle(x(i) - 5, y(hi), 10, y(lo) - y(hi))
        c.fill()

    def line(pick, rgb, width, dash):
        c.set_source_rgb(*rgb)
        c.set_line_width(width)
        c.set_dash(dash)
        for i, row in enumerate(rows, start=1):
            (c.move_to if i == 1 else c.line_to)(x(i), y(pick(row)["passRate"]))
        c.stroke()
        c.set_dash([])
        for i, row in enumerate(rows, start=1):
            c.arc(x(i), y(pick(row)["passRate"]), 3, 0, 2 * math.pi)
            c.fill()

    line(lambda row: row["random"], (0.60, 0.60, 0.60), 1.2, [2, 3])
    line(lambda row: row.get("searchThink") or row["search"], (0.45, 0.50, 0.70), 1.5, [6, 4])
    line(casual, (0.10, 0.15, 0.40), 2.5, [])
    c.set_source_rgb(0.1, 0.1, 0.1)
    c.set_font_size(19)
    c.move_to(left_, 35)
    c.show_text("Pass rate, %d games a level: greedy (solid; 2 s a move on timed levels), search (dashed), "
                "random (dotted); bars: the greedy band" % rows[0]["greedy"]["runs"])
    c.set_font_size(15)
    lx = left_
    for kind in ORDER:
        r, g, b = COLOURS[kind]
        c.set_source_rgba(r, g, b, 0.6)
        c.rectangle(lx, h - 40, 18, 14)
        c.fill()
        c.set_source_rgb(0.2, 0.2, 0.2)
        c.move_to(lx + 24, h - 28)
        c.show_text(kind)
        lx += 130
    c.move_to(lx + 20, h - 28)
    c.show_text("level (shaded: regions of 15)")
    surface.write_to_png(os.path.join(root, "docs", "levels-curve.png"))


def write(root, bands):
    rows = load(root)
    write_table(root, rows, bands)
    plot(root, rows, bands)
