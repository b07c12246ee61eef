"""The 13 painted tiles of the world map, cut from one tall picture so they join without seams.

The picture is 640 x 7384 (13 tiles of 568). A sandy path winds through the node of every level
(the same table the game places its nodes with) and up to the node after the last level. Each page
of 15 levels is a region of its own ground colour and scenery; the colours blend over a short band
at the region borders, and a gate arch stands over the path where a new region begins. The top tile
is the cloud land where the path ends. Scenery keeps clear of the path, the nodes and the places
where the animals stand.
"""
import math
import random

import cairo

import shapes
from artlib import Canvas, hexrgb, shade

TW, TH = 640, 568
TILES = 13
H = TH * TILES
PAGE = 1136
LEVELS = 90

SLOT_X = [533, 375, 171, 75, 165, 346, 500, 547, 481, 290, 114, 85, 201, 338, 524]
SLOT_Y = [194, 265, 254, 375, 532, 510, 534, 680, 826, 827, 857, 1007, 1110, 1086, 1138]
ANIMAL_X = [437, 294, 146, 566, 275, 207, 428, 400, 142, 373, 271, 189, 335, 464, 570]
ANIMAL_Y = [86, 127, 79, 351, 347, 416, 431, 700, 655, 596, 904, 991, 982, 942, 865]

# Region per page: ground, patch tint, path colours, scenery kinds.
REGIONS = [
    dict(name="meadow", ground="#86d16b", path=("#c99a5b", "#f7dc9c"),
         scenery=["tree", "tree", "bush", "flowers", "flowers", "rock"]),
    dict(name="autumn wood", ground="#d9b45a", path=("#a8683a", "#f1c98a"),
         scenery=["autumn", "autumn", "mushroom", "bush_red", "pumpkin"]),
    dict(name="desert", ground="#efcf8a", path=("#b98548", "#fff0c4"),
         scenery=["cactus", "cactus", "rock_red", "rock_red", "skull_flower"]),
    dict(name="snow land", ground="#e4f1fb", path=("#8fa8c4", "#ffffff"),
         scenery=["pine", "pine", "pine", "snowman", "ice"]),
    dict(name="candy land", ground="#f9c4dc", path=("#c9709a", "#fff2f7"),
         scenery=["lollipop", "lollipop", "cane", "gumdrop", "gumdrop"]),
    dict(name="island", ground="#8fdcc2", path=("#c89c62", "#fbe6b0"),
         scenery=["palm", "palm", "pond", "shell", "flowers"]),
]
CLOUDS = dict(name="cloud land", ground="#bfe3ff", path=("#9fb8e0", "#ffffff"), scenery=["cloud", "star"])


def node(i):
    """Centre of level i's node in map space (y up), as the game places it."""
    p, s = (i - 1) // 15, (i - 1) % 15
    return SLOT_X[s], SLOT_Y[s] + PAGE * p - 15


def animal(i):
    p, s = (i - 1) // 15, (i - 1) % 15
    return ANIMAL_X[s], ANIMAL_Y[s] + PAGE * p


def region_at(y):
    page = int(y // PAGE)
    return REGIONS[page] if page < len(REGIONS) else CLOUDS


def blend(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ground_colour(y):
    """Ground colour at map height y: the region's, blended over 320 units at its borders."""
    band = 320
    page = int(y // PAGE)
    here = hexrgb(region_at(y)["ground"])
    off = y - page * PAGE
    if off < band / 2 and page > 0:
        below = hexrgb(region_at(y - band)["ground"])
        return blend(below, here, 0.5 + off / band)
    if off > PAGE - band / 2 and page < TILES // 2:
        above = hexrgb(region_at(y + band)["ground"])
        return blend(here, above, (off - (PAGE - band / 2)) / band)
    return here


def catmull(points, steps=20):
    pts = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2 +
                                    (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    out.append(points[-1])
    return out


def path_points():
    pts = [(560, -40), (545, 90)] + [node(i) for i in range(1, LEVELS + 2)] + [(470, node(91)[1] + 150),
                                                                                  (360, node(91)[1] + 230)]
    return catmull(pts)


# ---------------------------------------------------------------- scenery

def tree(c, x, y, s, col):
    c.save()
    c.translate(x, y)
    c.scale(s, s)
    c.rectangle(-4, 0, 8, 18)
    c.set_source_rgb(0.55, 0.36, 0.22)
    c.fill()
    for (dx, dy, r, f) in ((0, -10, 16, 0.0), (-9, -2, 11, -0.08), (9, -3, 12, -0.05), (2, -20, 11, 0.12)):
        c.new_sub_path()
        c.arc(dx, dy, r, 0, 2 * math.pi)
        c.set_source_rgb(*shade(col, f))
        c.fill()
    c.new_sub_path()
    c.arc(-4, -16, 5, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.25)
    c.fill()
    c.restore()


def shadow(c, x, y, rx, ry, a=0.22):
    c.save()
    c.translate(x, y)
    c.scale(rx, ry)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.restore()
    c.set_source_rgba(0.1, 0.15, 0.1, a)
    c.fill()


def pine(c, x, y, s, snow):
    c.save()
    c.translate(x, y)
    c.scale(s, s)
    c.rectangle(-3, 8, 6, 12)
    c.set_source_rgb(0.45, 0.3, 0.2)
    c.fill()
    for k, (w, top) in enumerate(((22, -4), (17, -16), (12, -27))):
        c.move_to(-w, top + 14)
        c.line_to(0, top - 8)
        c.line_to(w, top + 14)
        c.close_path()
        c.set_source_rgb(*shade(hexrgb("#2f8a5a"), 0.05 * k))
        c.fill()
        if snow:
            c.move_to(-w * 0.55, top + 3)
            c.line_to(0, top - 8)
            c.line_to(w * 0.55, top + 3)
            c.curve_to(w * 0.2, top + 6, -w * 0.2, top, -w * 0.55, top + 3)
            c.set_source_rgb(1, 1, 1)
            c.fill()
    c.restore()


def scenery(c, kind, x, y, rng):
    if kind in ("tree", "autumn"):
        col = hexrgb(rng.choice(["#3fa34d", "#4cb85a", "#2f9447"] if kind == "tree" else
                                ["#e8742c", "#d94f2b", "#f0a830", "#c7602a"]))
        shadow(c, x + 6, y + 18, 22, 7)
        tree(c, x, y, rng.uniform(0.9, 1.3), col)
    elif kind in ("bush", "bush_red"):
        for (dx, r) in ((-10, 10), (0, 13), (11, 10)):
            c.new_sub_path()
            c.arc(x + dx, y, r, 0, 2 * math.pi)
        c.set_source_rgb(*(hexrgb("#4fa54a") if kind == "bush" else hexrgb("#b5562f")))
        c.fill()
        for k in range(3):
            c.new_sub_path()
            c.arc(x - 8 + k * 8, y - 4 + (k % 2) * 5, 2.2, 0, 2 * math.pi)
        c.set_source_rgb(*(hexrgb("#ff7385") if kind == "bush" else hexrgb("#ffd15c")))
        c.fill()
    elif kind == "flowers":
        for k in range(5):
            fx, fy = x + rng.uniform(-16, 16), y + rng.uniform(-10, 10)
            shapes.flower(fx, fy, rng.uniform(9, 13))(c)
            c.set_source_rgb(*hexrgb(rng.choice(["#ffffff", "#ffe066", "#ff8fb1", "#c5a3ff"])))
            c.fill()
    elif kind in ("rock", "rock_red", "ice"):
        col = {"rock": "#b8b8cc", "rock_red": "#d08a5a", "ice": "#a8dcff"}[kind]
        shadow(c, x + 3, y + 7, 16, 5)
        c.save()
        c.translate(x, y)
        c.scale(15, 10)
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.restore()
        c.set_source_rgb(*hexrgb(col))
        c.fill()
        c.save()
        c.translate(x - 4, y - 3)
        c.scale(7, 4)
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.restore()
        c.set_source_rgba(1, 1, 1, 0.5)
        c.fill()
    elif kind == "mushroom":
        shadow(c, x + 2, y + 12, 14, 4)
        c.rectangle(x - 4, y - 2, 8, 14)
        c.set_source_rgb(1, 0.96, 0.88)
        c.fill()
        c.arc(x, y - 2, 14, math.pi, 2 * math.pi)
        c.close_path()
        c.set_source_rgb(0.9, 0.22, 0.2)
        c.fill()
        for (dx, dy) in ((-7, -7), (4, -10), (8, -4)):
            c.new_sub_path()
            c.arc(x + dx, y + dy, 2.4, 0, 2 * math.pi)
        c.set_source_rgb(1, 1, 1)
        c.fill()
    elif kind == "pumpkin":
        shadow(c, x + 2, y + 10, 16, 5)
        for dx in (-7, 7, 0):
            c.save()
            c.translate(x + dx, y)
            c.scale(9, 10)
            c.arc(0, 0, 1, 0, 2 * math.pi)
            c.restore()
            c.set_source_rgb(*shade(hexrgb("#f28a1e"), 0.08 if dx == 0 else 0))
            c.fill()
        c.rectangle(x - 2, y - 15, 4, 6)
        c.set_source_rgb(0.35, 0.5, 0.2)
        c.fill()
    elif kind == "cactus":
        shadow(c, x + 4, y + 22, 14, 4)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.set_source_rgb(*hexrgb("#3e9a57"))
        c.set_line_width(12)
        c.move_to(x, y + 20)
        c.line_to(x, y - 18)
        c.stroke()
        c.set_line_width(8)
        c.move_to(x - 6, y + 2)
        c.line_to(x - 14, y + 2)
        c.line_to(x - 14, y - 10)
        c.move_to(x + 6, y + 8)
        c.line_to(x + 13, y + 8)
        c.line_to(x + 13, y - 4)
        c.stroke()
        c.new_sub_path()
        c.arc(x, y - 20, 3.5, 0, 2 * math.pi)
        c.set_source_rgb(1, 0.45, 0.6)
        c.fill()
    elif kind == "skull_flower":
        for k in range(4):
            fx, fy = x + rng.uniform(-14, 14), y + rng.uniform(-8, 8)
            shapes.flower(fx, fy, rng.uniform(8, 11), petals=5)(c)
            c.set_source_rgb(*hexrgb(rng.choice(["#ff6f61", "#ffb347", "#fff1a8"])))
            c.fill()
    elif kind == "pine":
        shadow(c, x + 4, y + 20, 18, 5)
        pine(c, x, y, rng.uniform(0.9, 1.25), True)
    elif kind == "snowman":
        shadow(c, x + 3, y + 20, 16, 4)
        for (dy, r) in ((8, 13), (-10, 9)):
            c.new_sub_path()
            c.arc(x, y + dy, r, 0, 2 * math.pi)
            c.set_source_rgb(1, 1, 1)
            c.fill_preserve()
            c.set_source_rgb(0.7, 0.8, 0.92)
            c.set_line_width(1.5)
            c.stroke()
        c.move_to(x, y - 10)
        c.line_to(x + 9, y - 8)
        c.line_to(x, y - 7)
        c.set_source_rgb(1, 0.55, 0.1)
        c.fill()
        c.rectangle(x - 8, y - 24, 16, 5)
        c.set_source_rgb(0.85, 0.25, 0.3)
        c.fill()
    elif kind == "lollipop":
        shadow(c, x + 2, y + 26, 10, 3)
        c.rectangle(x - 2, y, 4, 26)
        c.set_source_rgb(1, 1, 1)
        c.fill()
        col = hexrgb(rng.choice(["#ff5a8a", "#a968ff", "#3aa6ff", "#ffa12e"]))
        c.new_sub_path()
        c.arc(x, y - 4, 14, 0, 2 * math.pi)
        c.set_source_rgb(*col)
        c.fill()
        c.set_source_rgb(1, 1, 1)
        c.set_line_width(3)
        for k in range(14):
            a = k * 0.55
            r = 1 + k * 0.9
            if k == 0:
                c.move_to(x + r * math.cos(a), y - 4 + r * math.sin(a))
            else:
                c.line_to(x + r * math.cos(a), y - 4 + r * math.sin(a))
        c.stroke()
    elif kind == "cane":
        shadow(c, x + 2, y + 22, 10, 3)
        c.set_line_cap(cairo.LINE_CAP_BUTT)
        c.set_line_width(8)
        c.move_to(x, y + 22)
        c.line_to(x, y - 10)
        c.arc_negative(x - 8, y - 10, 8, 0, math.pi)
        c.set_source_rgb(1, 1, 1)
        c.stroke_preserve()
        c.set_source_rgb(0.95, 0.25, 0.35)
        c.set_dash([5, 5])
        c.stroke()
        c.set_dash([])
    elif kind == "gumdrop":
        shadow(c, x + 2, y + 9, 14, 4)
        col = hexrgb(rng.choice(["#5ccf4a", "#ffd53d", "#3aa6ff", "#ff4f6e", "#a968ff"]))
        c.move_to(x - 13, y + 8)
        c.curve_to(x - 13, y - 14, x + 13, y - 14, x + 13, y + 8)
        c.close_path()
        c.set_source_rgb(*col)
        c.fill()
        c.new_sub_path()
        c.arc(x - 4, y - 4, 3, 0, 2 * math.pi)
        c.set_source_rgba(1, 1, 1, 0.6)
        c.fill()
    elif kind == "palm":
        shadow(c, x + 10, y + 26, 22, 5)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.set_line_width(7)
        c.move_to(x, y + 26)
        c.curve_to(x + 2, y + 10, x - 4, y - 4, x + 2, y - 16)
        c.set_source_rgb(0.6, 0.42, 0.25)
        c.stroke()
        for a in (-2.6, -2.0, -1.2, -0.5, 0.2):
            c.move_to(x + 2, y - 16)
            c.curve_to(x + 2 + 14 * math.cos(a), y - 16 + 14 * math.sin(a) - 6,
                       x + 2 + 26 * math.cos(a), y - 16 + 26 * math.sin(a),
                       x + 2 + 30 * math.cos(a), y - 16 + 30 * math.sin(a) + 8)
            c.set_line_width(6)
            c.set_source_rgb(*hexrgb("#2f9c4a"))
            c.stroke()
    elif kind == "pond":
        c.save()
        c.translate(x, y)
        c.scale(30, 14)
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.restore()
        c.set_source_rgb(*hexrgb("#4cb6e8"))
        c.fill()
        c.save()
        c.translate(x - 6, y - 3)
        c.scale(14, 4)
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.restore()
        c.set_source_rgba(1, 1, 1, 0.5)
        c.fill()
    elif kind == "shell":
        c.move_to(x - 10, y + 6)
        c.curve_to(x - 12, y - 10, x + 12, y - 10, x + 10, y + 6)
        c.close_path()
        c.set_source_rgb(*hexrgb("#ffb3c1"))
        c.fill()
        c.set_source_rgb(*hexrgb("#e07a94"))
        c.set_line_width(1.4)
        for dx in (-5, 0, 5):
            c.move_to(x, y + 6)
            c.line_to(x + dx * 1.6, y - 6)
        c.stroke()
    elif kind == "cloud":
        for (dx, dy, r) in ((-18, 4, 14), (0, -4, 19), (20, 4, 14), (0, 8, 14)):
            c.new_sub_path()
            c.arc(x + dx, y + dy, r, 0, 2 * math.pi)
        c.set_source_rgba(1, 1, 1, 0.95)
        c.fill()
    elif kind == "star":
        shapes.star(x, y, rng.uniform(14, 22))(c)
        c.set_source_rgba(1, 0.93, 0.5, 0.95)
        c.fill()


def gate(c, x, y, col):
    """An arch over the path where a region begins (x, y: the path point, image space)."""
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    for (w, colour) in ((12, shade(col, -0.35)), (8, col)):
        c.set_line_width(w)
        c.set_source_rgb(*colour)
        c.move_to(x - 40, y + 14)
        c.line_to(x - 40, y - 30)
        c.curve_to(x - 40, y - 62, x + 40, y - 62, x + 40, y - 30)
        c.line_to(x + 40, y + 14)
        c.stroke()
    for dx in (-40, 40):
        c.new_sub_path()
        c.arc(x + dx, y - 32, 6, 0, 2 * math.pi)
        c.set_source_rgb(*shade(col, 0.45))
        c.fill()


def far_from(pts, x, y, d):
    return all((x - px) ** 2 + (y - py) ** 2 > d * d for px, py in pts)


def map_picture(seed=31):
    rng = random.Random(seed)
    cv = Canvas(TW, H)
    c = cv.ctx
    iy = lambda y: H - y  # map space (y up) to image space

    # ground: horizontal bands of the blended region colour
    for y in range(0, H, 4):
        c.rectangle(0, iy(y + 4), TW, 4)
        c.set_source_rgb(*ground_colour(y + 2))
        c.fill()
    # soft patches in each region's tint
    for k in range(260):
        x, y = rng.uniform(0, TW), rng.uniform(0, H)
        r = rng.uniform(40, 110)
        col = shade(ground_colour(y), rng.choice([0.12, -0.07, 0.08]))
        g = cairo.RadialGradient(x, iy(y), 0, x, iy(y), r)
        g.add_color_stop_rgba(0, *col, 0.7)
        g.add_color_stop_rgba(1, *col, 0)
        c.set_source(g)
        c.arc(x, iy(y), r, 0, 2 * math.pi)
        c.fill()
    pts = path_points()
    img_pts = [(x, iy(y)) for x, y in pts]
    # the path: a shadow, the edge and the sandy middle in each region's colours, then a dashed line
    for (w, which, a, off) in ((58, None, 0.22, 3), (50, 0, 1.0, 0), (40, 1, 1.0, 0)):
        for k in range(len(pts) - 1):
            (x0, y0), (x1, y1) = pts[k], pts[k + 1]
            if which is None:
                c.set_source_rgba(0.15, 0.25, 0.15, a)
            else:
                c.set_source_rgb(*hexrgb(region_at((y0 + y1) / 2)["path"][which]))
            c.set_line_width(w)
            c.set_line_cap(cairo.LINE_CAP_ROUND)
            c.move_to(x0, iy(y0) + off)
            c.line_to(x1, iy(y1) + off)
            c.stroke()
    c.set_dash([10, 14])
    c.set_line_width(4)
    c.set_source_rgba(1, 1, 1, 0.55)
    c.move_to(*img_pts[0])
    for p in img_pts[1:]:
        c.line_to(*p)
    c.stroke()
    c.set_dash([])

    # gates where a region begins: on the path a little below its first level
    for first in range(16, LEVELS + 2, 15):
        nx, ny = node(first)
        best = min(pts, key=lambda p: (p[0] - nx) ** 2 + (p[1] - (ny - 95)) ** 2 + (0 if p[1] < ny - 60 else 1e9))
        gate(c, best[0], iy(best[1]), hexrgb(region_at(ny)["path"][0]))

    # scenery away from the path, the nodes and the animals
    avoid = [node(i) for i in range(1, LEVELS + 2)] + [animal(i) for i in range(1, LEVELS + 1)]
    placed = []
    tries = 0
    while len(placed) < 420 and tries < 60000:
        tries += 1
        x, y = rng.uniform(14, TW - 14), rng.uniform(10, H - 10)
        if not far_from(pts, x, y, 52) or not far_from(avoid, x, y, 62) or not far_from(placed, x, y, 40):
            continue
        placed.append((x, y))
    placed.sort(key=lambda p: -p[1])
    for (x, y) in placed:
        scenery(c, rng.choice(region_at(y)["scenery"]), x, iy(y), rng)
    return cv.image()


def tiles():
    pic = map_picture()
    out = []
    for i in range(TILES):
        top = H - (i + 1) * TH
        out.append(pic.crop((0, top, TW, top + TH)))
    return out, pic
