"""Ninety animal portraits built from parts (head, ears, muzzle, eyes, markings), their names,
the card plate, the tap hint and the glow."""
import math
import random

import cairo

import hud
import shapes
from artlib import (Canvas, blank, drop_shadow, glossy, hexrgb, panel, paste_center, save_dict_plist, save_png,
                    save_sheet, shade, text_image)

SIZE = 120

# species: ears, muzzle, extras, and three colour sets (fur, muzzle/belly, inner ear)
SPECIES = [
    ("Cat", "pointy", "cat", ["whiskers"], [("#ffb36b", "#fff1de", "#ff9fb0"), ("#9aa0b8", "#f2f2f8", "#ffb0c0"),
                                            ("#4a4458", "#e8e4f0", "#ff9fb0")]),
    ("Pup", "floppy", "dog", [], [("#d9a066", "#fff3e0", "#b57a45"), ("#f5f0e6", "#ffffff", "#c9b79c"),
                                  ("#8a6a50", "#f1e2cf", "#5e4533")]),
    ("Bunny", "long", "cat", ["teeth"], [("#f4f0f6", "#ffffff", "#ffb3c6"), ("#c9a98a", "#fff3e4", "#ffb3c6"),
                                         ("#b9b6c9", "#f7f6fb", "#ffb3c6")]),
    ("Bear", "round", "dog", [], [("#b07a4f", "#f0d2a8", "#e6b98c"), ("#e8c27a", "#fff0c8", "#f5d9a0"),
                                  ("#6f5a4e", "#d8c2ae", "#a58b77")]),
    ("Fox", "pointy", "fox", ["whiskers"], [("#ff8a3d", "#fff6ea", "#3d2a20"), ("#e4e0ea", "#ffffff", "#8d87a3"),
                                            ("#d9603a", "#fff0e0", "#3d2a20")]),
    ("Panda", "round_dark", "dog", ["patches"], [("#ffffff", "#ffffff", "#3a3440"), ("#fff6e8", "#ffffff", "#5a3a2a"),
                                                 ("#f4f4ff", "#ffffff", "#3a3a5a")]),
    ("Piglet", "pointy_small", "pig", [], [("#ffb6c6", "#ff98b0", "#ff8aa6"), ("#f8d0b8", "#f0b090", "#e89a80"),
                                           ("#e8a0c8", "#d880b0", "#c870a0")]),
    ("Mouse", "big_round", "cat", ["whiskers"], [("#b9b6c9", "#f2f0f8", "#ffb3c6"), ("#d8b890", "#fff3e0", "#ffb3c6"),
                                                 ("#8f8aa6", "#e6e3f0", "#ffb3c6")]),
    ("Owl", "tufts", "beak", ["owl_eyes"], [("#b08560", "#f4dfc0", "#8a6040"), ("#9aa4c8", "#e8ecff", "#6a74a0"),
                                            ("#d8b070", "#fff0c8", "#a88040")]),
    ("Frog", "none", "frog", ["frog_eyes"], [("#6cd66c", "#d8f8c0", "#4aa84a"), ("#4fc8b8", "#d0f8f0", "#38a090"),
                                             ("#a8d84a", "#f0ffc0", "#80b030")]),
    ("Lamb", "floppy_small", "sheep", ["wool"], [("#fffaf0", "#ffe2d6", "#ffc0cc"), ("#f0e6ff", "#fff0f4", "#ffc0cc"),
                                                 ("#fff0dc", "#f6d8c0", "#ffc0cc")]),
    ("Calf", "side", "cow", ["horns", "spots"], [("#ffffff", "#ffc8d4", "#ffb0c0"), ("#f3e4d0", "#ffc8d4", "#ffb0c0"),
                                                  ("#e8e8f0", "#ffc8d4", "#ffb0c0")]),
    ("Koala", "fluffy", "koala", [], [("#a8a8b8", "#f0f0f8", "#f8f8ff"), ("#b8a8a0", "#f8f0e8", "#fff8f0"),
                                      ("#9098b0", "#e8ecf8", "#f8f8ff")]),
    ("Raccoon", "pointy", "dog", ["mask", "whiskers"], [("#a09aa8", "#f4f2f8", "#4a4450"),
                                                        ("#b8a890", "#f8f0e0", "#5a4a3a"),
                                                        ("#8a90a8", "#eef0f8", "#3a4050")]),
    ("Fawn", "long_side", "dog", ["spots_light", "antlers"], [("#d99a5a", "#fff0dc", "#ffc8a8"),
                                                              ("#c08050", "#f8e4cc", "#f0b898"),
                                                              ("#e8b070", "#fff4e0", "#ffd0b0")]),
    ("Lion", "round", "cat", ["mane", "whiskers"], [("#ffc04a", "#fff0c8", "#e09a30"), ("#f0d890", "#fff8e0", "#c8a050"),
                                                    ("#ffa860", "#fff0dc", "#d07a30")]),
    ("Tiger", "round", "cat", ["stripes", "whiskers"], [("#ff9a3a", "#fff6ea", "#3d2a20"),
                                                        ("#f4f0f6", "#ffffff", "#3a3440"),
                                                        ("#ffb85a", "#fff6ea", "#5a3a20")]),
    ("Monkey", "side_round", "monkey", [], [("#a8734a", "#f4d4b0", "#e0b088"), ("#c88a5a", "#f8e0c4", "#e8c0a0"),
                                           ("#8a6a5a", "#e8d0c0", "#c8a890")]),
    ("Penguin", "none", "beak", ["penguin"], [("#3a4060", "#ffffff", "#ffb030"), ("#4a5a80", "#ffffff", "#ffb030"),
                                              ("#5a4a70", "#ffffff", "#ffb030")]),
    ("Chick", "none", "beak", ["tuft"], [("#ffe05a", "#fff4b0", "#ff9a30"), ("#fff0a0", "#fffbe0", "#ff9a30"),
                                         ("#ffc878", "#fff0d0", "#ff9a30")]),
    ("Elephant", "elephant", "trunk", [], [("#a8b0d0", "#c8d0ec", "#ffc0d0"), ("#b8a8d8", "#d8ccf0", "#ffc0d0"),
                                           ("#98b8c8", "#c0dce8", "#ffc0d0")]),
    ("Hedgehog", "round_small", "hedgehog", ["spines"], [("#a0785a", "#fff0dc", "#7a5a40"),
                                                         ("#8a8090", "#f8f0f8", "#605868"),
                                                         ("#c09060", "#fff4e0", "#906840")]),
    ("Hamster", "round_small", "cat", ["cheeks_big", "whiskers"], [("#ffc890", "#fff8ee", "#ffb0b8"),
                                                                   ("#f0e0d0", "#ffffff", "#ffb0b8"),
                                                                   ("#d8a070", "#fff2e2", "#ffb0b8")]),
    ("Squirrel", "tufts_ear", "cat", ["whiskers"], [("#d8743a", "#fff0dc", "#ffb090"), ("#a08070", "#f4ece4", "#e8b0a0"),
                                                   ("#c89050", "#fff4e0", "#f0c090")]),
    ("Seal", "none", "seal", ["whiskers"], [("#a8b8d0", "#e8f0fa", "#8090b0"), ("#c8c0b8", "#f8f4f0", "#a09890"),
                                            ("#90a0b8", "#e0e8f4", "#7080a0")]),
    ("Otter", "round_small", "dog", ["whiskers"], [("#9a6a48", "#f0d8c0", "#7a5038"), ("#b88a60", "#f8e8d0", "#906848"),
                                                   ("#7a5a4a", "#e8d4c4", "#5a4030")]),
    ("Duckling", "none", "duck", ["tuft"], [("#ffe878", "#fff8c8", "#ff9a30"), ("#f8f8ff", "#ffffff", "#ff9a30"),
                                            ("#b8e0a0", "#f0ffe8", "#ff9a30")]),
    ("Unicorn", "pointy", "dog", ["horn", "forelock"], [("#ffffff", "#fff4fb", "#ffb0d0"),
                                                         ("#f0e8ff", "#fbf8ff", "#c8b0ff"),
                                                         ("#e8f8ff", "#f8fdff", "#a8d8ff")]),
    ("Giraffe", "side", "dog", ["ossicones", "spots_brown"], [("#ffd070", "#fff0c8", "#e0a040"),
                                                              ("#ffc08a", "#fff0dc", "#d89060"),
                                                              ("#f0d8a0", "#fff8e4", "#c8a060")]),
    ("Zebra", "pointy", "dog", ["zstripes", "forelock_dark"], [("#ffffff", "#d8d4e0", "#3a3440"),
                                                               ("#fff8f0", "#e0d8d0", "#4a3a30"),
                                                               ("#f4f4ff", "#d0d0e8", "#3a3a58")]),
]

FIRST = ["Mimi", "Bobo", "Lulu", "Pip", "Coco", "Toby", "Nina", "Momo", "Kiki", "Bean", "Poppy", "Milo",
         "Suki", "Teddy", "Rosie", "Nico", "Tilly", "Oscar", "Bubbles", "Daisy", "Peanut", "Ziggy", "Honey", "Ollie",
         "Maple", "Pudding", "Luna", "Biscuit", "Sunny", "Pebble", "Cookie", "Mochi", "Pumpkin", "Juniper", "Noodle",
         "Hazel", "Jelly", "Waffles", "Clover", "Sprout", "Button", "Fern", "Pickle", "Ruby", "Muffin", "Olive",
         "Sprinkle", "Basil", "Dot", "Nutmeg", "Tofu", "Ginger", "Chip", "Willow", "Sesame", "Minty", "Pixel",
         "Caramel", "Domino", "Fudge", "Berry", "Marble", "Twinkle", "Acorn", "Snowy", "Cricket", "Plum", "Taffy",
         "Echo", "Bramble", "Cocoa", "Wiggles", "Sage", "Blossom", "Doodle", "Kiwi", "Sparky", "Lemon", "Pepper",
         "Cupcake", "Misty", "Tango", "Bonbon", "Cinnamon", "Poppet", "Sorbet", "Whisker", "Nugget", "Zuzu", "Star"]


def animal_params(i):
    """Animal i (1..90): species and colour set, in an order that mixes species along the map."""
    k = i - 1
    sp = (k * 7) % 30
    var = k // 30
    return SPECIES[sp], var


def name(i):
    (sp, _, _, _, _), var = animal_params(i)
    return "%s the %s" % (FIRST[i - 1], sp)


def portrait(i):
    (sp, ears, muzzle, extras, cols), var = animal_params(i)
    fur, light, inner = (hexrgb(c) for c in cols[var])
    rng = random.Random(i * 31)
    S = SIZE
    cx, cy = S / 2, S / 2 + 8
    hw, hh = 38, 34
    if sp in ("Owl", "Penguin", "Chick", "Duckling", "Frog", "Seal"):
        hw, hh = 40, 36
    if sp in ("Hamster", "Koala", "Panda"):
        hw, hh = 42, 35
    outline = shade(fur, -0.55) if sum(fur) < 2.7 else (0.45, 0.4, 0.55)
    layers = blank(S, S)

    def add(img):
        layers.alpha_composite(img)

    def g(path, col, **kw):
        kw.setdefault("outline", outline)
        kw.setdefault("outline_w", 2.4)
        kw.setdefault("shadow", False)
        return glossy(S, S, path, col, **kw)

    # things behind the head
    if "mane" in extras:
        mane_col = shade(fur, -0.3)
        pts = []
        for k in range(28):
            a = k * 2 * math.pi / 28
            r = 52 if k % 2 == 0 else 44
            pts.append((cx + r * math.cos(a), cy - 2 + r * 0.95 * math.sin(a)))
        add(g(lambda c: shapes.polygon(c, pts), mane_col, gloss=0.2))
    if "spines" in extras:
        pts = []
        for k in range(30):
            a = math.pi + k * math.pi / 29
            r = 52 if k % 2 == 0 else 40
            pts.append((cx + r * math.cos(a), cy + 6 + r * math.sin(a)))
        pts += [(cx + 42, cy + 20), (cx - 42, cy + 20)]
        add(g(lambda c: shapes.polygon(c, pts), inner, gloss=0.2))
    if "wool" in extras:
        for k in range(12):
            a = k * 2 * math.pi / 12
            add(g(shapes.circle(cx + 36 * math.cos(a), cy - 4 + 30 * math.sin(a), 14), fur, gloss=0.2,
                  outline=(0.6, 0.55, 0.65)))

    # ears
    def ear_pair(fn):
        for sx in (-1, 1):
            fn(sx)
    if ears in ("pointy", "pointy_small", "tufts_ear"):
        big = {"pointy": 1.0, "pointy_small": 0.7, "tufts_ear": 1.05}[ears]

        def e(sx):
            bx = cx + sx * 24
            tip = (cx + sx * 36, cy - hh - 20 * big)
            pts = [(bx - sx * 14, cy - hh + 10), tip, (bx + sx * 16, cy - hh + 22)]
            add(g(lambda c: shapes.polygon(c, pts), fur))
            ip = [(bx - sx * 6, cy - hh + 12), (cx + sx * 34, cy - hh - 10 * big), (bx + sx * 10, cy - hh + 20)]
            add(g(lambda c: shapes.polygon(c, ip), inner, outline_w=0.01, gloss=0))
            if ears == "tufts_ear":
                add(g(shapes.ellipse(tip[0], tip[1] - 2, 4, 8), shade(fur, -0.2), gloss=0))
        ear_pair(e)
    elif ears in ("round", "round_small", "big_round", "round_dark", "fluffy", "side_round"):
        r = {"round": 13, "round_small": 10, "big_round": 22, "round_dark": 14, "fluffy": 20, "side_round": 14}[ears]
        dx = {"side_round": hw + 4, "big_round": 34}.get(ears, 29)
        dy = {"side_round": 0, "big_round": -hh + 6}.get(ears, -hh + 8)

        def e(sx):
            col = inner if ears == "round_dark" else fur
            add(g(shapes.circle(cx + sx * dx, cy + dy, r), col))
            if ears != "round_dark":
                add(g(shapes.circle(cx + sx * dx, cy + dy, r * 0.55), inner if ears != "fluffy" else light,
                      outline_w=0.01, gloss=0))
        ear_pair(e)
    elif ears in ("long", "long_side"):
        def e(sx):
            if ears == "long":
                ex, ey, rx, ry, rot = cx + sx * 16, cy - hh - 18, 10, 26, sx * 0.12
            else:
                ex, ey, rx, ry, rot = cx + sx * 40, cy - hh + 4, 8, 17, sx * 1.0

            def p(c, s=1.0):
                c.save()
                c.translate(ex, ey)
                c.rotate(rot)
                c.scale(rx * s, ry * s)
                c.new_sub_path()
                c.arc(0, 0, 1, 0, 2 * math.pi)
                c.restore()
            add(g(p, fur))
            add(g(lambda c: p(c, 0.55), inner, outline_w=0.01, gloss=0))
        ear_pair(e)
    elif ears in ("floppy", "floppy_small", "side", "elephant"):
        def e(sx):
            if ears == "elephant":
                add(g(shapes.ellipse(cx + sx * 44, cy - 2, 24, 30), fur))
                add(g(shapes.ellipse(cx + sx * 46, cy - 2, 15, 20), inner, outline_w=0.01, gloss=0))
                return
            if ears == "side":
                add(g(shapes.ellipse(cx + sx * 42, cy - hh + 12, 14, 8), fur))
                add(g(shapes.ellipse(cx + sx * 43, cy - hh + 12, 8, 4), inner, outline_w=0.01, gloss=0))
                return
            s = 0.75 if ears == "floppy_small" else 1.0
            ex, ey = cx + sx * (hw - 2), cy - hh + 18

            def p(c):
                c.save()
                c.translate(ex, ey)
                c.rotate(sx * 0.35)
                c.scale(11 * s, 22 * s)
                c.new_sub_path()
                c.arc(0, 0.4, 1, 0, 2 * math.pi)
                c.restore()
            add(g(p, inner if ears == "floppy" else fur))
        ear_pair(e)
    elif ears == "tufts":
        def e(sx):
            pts = [(cx + sx * 14, cy - hh + 6), (cx + sx * 34, cy - hh - 14), (cx + sx * 34, cy - hh + 14)]
            add(g(lambda c: shapes.polygon(c, pts), shade(fur, -0.1)))
        ear_pair(e)

    # horns and friends (behind the head's top edge)
    if "horns" in extras:
        for sx in (-1, 1):
            pts = [(cx + sx * 14, cy - hh + 6), (cx + sx * 30, cy - hh - 14), (cx + sx * 24, cy - hh + 10)]
            add(g(lambda c: shapes.polygon(c, pts), hexrgb("#fff0c8"), outline=(0.6, 0.5, 0.3)))
    if "antlers" in extras:
        for sx in (-1, 1):
            cv = Canvas(S, S)
            c = cv.ctx
            c.move_to(cx + sx * 12, cy - hh + 8)
            c.line_to(cx + sx * 20, cy - hh - 18)
            c.move_to(cx + sx * 17, cy - hh - 8)
            c.line_to(cx + sx * 29, cy - hh - 14)
            c.set_line_width(5)
            c.set_line_cap(cairo.LINE_CAP_ROUND)
            c.set_source_rgb(0.55, 0.38, 0.22)
            c.stroke()
            add(cv.image())
    if "ossicones" in extras:
        for sx in (-1, 1):
            cv = Canvas(S, S)
            c = cv.ctx
            c.move_to(cx + sx * 12, cy - hh + 8)
            c.line_to(cx + sx * 16, cy - hh - 12)
            c.set_line_width(6)
            c.set_line_cap(cairo.LINE_CAP_ROUND)
            c.set_source_rgb(*shade(fur, -0.35))
            c.stroke()
            add(cv.image())
            add(g(shapes.circle(cx + sx * 16, cy - hh - 13, 6), shade(fur, -0.45)))
    if "horn" in extras:
        pts = [(cx - 8, cy - hh + 6), (cx + 2, cy - hh - 30), (cx + 8, cy - hh + 6)]
        add(g(lambda c: shapes.polygon(c, pts), hexrgb("#ffe27a"), outline=(0.7, 0.5, 0.1)))

    # the head
    if sp == "Penguin":
        add(g(shapes.ellipse(cx, cy, hw, hh), fur))
        add(g(shapes.heart(cx, cy + 8, 60), light, outline_w=0.01, gloss=0.2))
    else:
        add(g(shapes.ellipse(cx, cy, hw, hh), fur, gloss=0.5))

    f = Canvas(S, S)
    c = f.ctx

    def fill(col, a=1.0):
        c.set_source_rgba(*col, a)
        c.fill()

    # markings on the head
    c.save()
    shapes.ellipse(cx, cy, hw - 1, hh - 1)(c)
    c.clip()
    if "stripes" in extras or "zstripes" in extras:
        col = inner
        for k in (-1, 0, 1):
            x = cx + k * 12
            c.move_to(x - 5, cy - hh - 2)
            c.line_to(x + 5, cy - hh - 2)
            c.line_to(x, cy - hh + 14)
            c.close_path()
            fill(col)
        for sx in (-1, 1):
            for k in range(3 if "zstripes" in extras else 2):
                y = cy - 6 + k * 11
                c.move_to(cx + sx * hw, y - 4)
                c.line_to(cx + sx * (hw - 14), y + 1)
                c.line_to(cx + sx * hw, y + 5)
                c.close_path()
                fill(col)
    if "spots" in extras:
        for (x, y, r) in ((cx - 20, cy - 16, 9), (cx + 24, cy + 4, 7), (cx + 10, cy - 24, 5)):
            c.new_sub_path()
            c.arc(x, y, r, 0, 2 * math.pi)
            fill((0.3, 0.26, 0.34))
    if "spots_brown" in extras or "spots_light" in extras:
        col = shade(fur, -0.3) if "spots_brown" in extras else (1, 1, 1)
        for k in range(7):
            x = cx + rng.uniform(-30, 30)
            y = cy + rng.uniform(-28, -6)
            c.new_sub_path()
            c.arc(x, y, rng.uniform(3, 6), 0, 2 * math.pi)
            fill(col, 0.9)
    if "mask" in extras:
        for sx in (-1, 1):
            c.save()
            c.translate(cx + sx * 14, cy - 4)
            c.rotate(sx * 0.3)
            c.scale(15, 10)
            c.new_sub_path()
            c.arc(0, 0, 1, 0, 2 * math.pi)
            c.restore()
            fill(inner)
    if "patches" in extras:
        for sx in (-1, 1):
            c.save()
            c.translate(cx + sx * 14, cy - 2)
            c.rotate(sx * -0.5)
            c.scale(10, 13)
            c.new_sub_path()
            c.arc(0, 0, 1, 0, 2 * math.pi)
            c.restore()
            fill(inner)
    if "forelock" in extras or "forelock_dark" in extras:
        col = hexrgb("#ff9ad0") if "forelock" in extras else inner
        c.move_to(cx - 20, cy - hh)
        c.curve_to(cx - 10, cy - hh + 22, cx + 6, cy - hh + 14, cx + 12, cy - hh + 4)
        c.curve_to(cx + 4, cy - hh - 4, cx - 12, cy - hh - 6, cx - 20, cy - hh)
        fill(col)
        if "forelock" in extras:
            c.move_to(cx - 4, cy - hh + 2)
            c.curve_to(cx + 8, cy - hh + 16, cx + 18, cy - hh + 10, cx + 22, cy - hh + 4)
            c.curve_to(cx + 14, cy - hh - 2, cx + 4, cy - hh - 2, cx - 4, cy - hh + 2)
            fill(hexrgb("#a8d8ff"))
    c.restore()
    add(f.image())

    # muzzle
    m = Canvas(S, S)
    c = m.ctx
    my = cy + 10
    if muzzle in ("cat", "dog", "fox", "koala", "monkey", "hedgehog"):
        if muzzle == "monkey":
            add(g(shapes.ellipse(cx, cy + 2, hw - 8, hh - 8), light, outline_w=1.2, gloss=0.2))
            my = cy + 12
        if muzzle == "fox":
            add(g(lambda cc: shapes.polygon(cc, [(cx - hw + 2, cy + 2), (cx, cy + hh - 2), (cx + hw - 2, cy + 2),
                                                 (cx + 14, cy + 16), (cx - 14, cy + 16)]), light, outline_w=0.01,
                  gloss=0))
        w_, h_ = (15, 10) if muzzle == "cat" else (18, 13)
        if muzzle == "hedgehog":
            w_, h_ = 16, 12
        if muzzle != "fox":
            for sx in (-1, 1):
                add(g(shapes.ellipse(cx + sx * w_ * 0.55, my + 2, w_ * 0.62, h_), light, outline_w=1.2, gloss=0.15))
        nose_r = 5 if muzzle != "koala" else 9
        if muzzle == "koala":
            add(g(shapes.ellipse(cx, my - 2, 8, 11), hexrgb("#4a4458"), outline_w=1.2, gloss=0.5))
        else:
            add(g(shapes.heart(cx, my - 4, 12 if muzzle == "cat" else 14), shade(inner, -0.1) if muzzle == "cat"
                  else hexrgb("#4a3a40"), outline_w=1.2, gloss=0.6))
        c.move_to(cx, my)
        c.line_to(cx, my + 5)
        c.move_to(cx - 7, my + 7)
        c.curve_to(cx - 4, my + 10, cx, my + 8, cx, my + 5)
        c.curve_to(cx, my + 8, cx + 4, my + 10, cx + 7, my + 7)
        c.set_source_rgb(*shade(outline, -0.2))
        c.set_line_width(2)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.stroke()
    elif muzzle == "pig":
        add(g(shapes.ellipse(cx, my + 2, 15, 11), light, gloss=0.3))
        for sx in (-1, 1):
            c.new_sub_path()
            c.arc(cx + sx * 5, my + 2, 2.6, 0, 2 * math.pi)
        c.set_source_rgb(*shade(light, -0.5))
        c.fill()
    elif muzzle in ("beak", "duck"):
        if muzzle == "duck":
            add(g(shapes.ellipse(cx, my + 4, 16, 8), inner, outline=(0.6, 0.3, 0.05), gloss=0.4))
        else:
            add(g(lambda cc: shapes.polygon(cc, [(cx - 8, my - 3), (cx + 8, my - 3), (cx, my + 9)]), inner,
                  outline=(0.6, 0.3, 0.05), gloss=0.4))
    elif muzzle == "frog":
        c.move_to(cx - 20, my + 2)
        c.curve_to(cx - 8, my + 12, cx + 8, my + 12, cx + 20, my + 2)
        c.set_source_rgb(*shade(fur, -0.5))
        c.set_line_width(2.4)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.stroke()
        add(g(shapes.ellipse(cx, cy + 20, 24, 10), light, outline_w=0.01, gloss=0))
    elif muzzle == "sheep":
        add(g(shapes.ellipse(cx, cy + 4, 22, 24), light, gloss=0.35, outline_w=1.5))
        c.move_to(cx - 5, my + 2)
        c.curve_to(cx - 2, my + 6, cx + 2, my + 6, cx + 5, my + 2)
        c.set_source_rgb(1, 0.8, 0.85)
        c.set_line_width(2)
        c.stroke()
    elif muzzle == "cow":
        add(g(shapes.ellipse(cx, my + 6, 22, 13), light, gloss=0.3))
        for sx in (-1, 1):
            c.new_sub_path()
            c.arc(cx + sx * 8, my + 6, 3, 0, 2 * math.pi)
        c.set_source_rgb(*shade(light, -0.45))
        c.fill()
    elif muzzle == "seal":
        for sx in (-1, 1):
            add(g(shapes.ellipse(cx + sx * 8, my + 4, 10, 8), light, outline_w=1.2, gloss=0.2))
        add(g(shapes.ellipse(cx, my - 1, 6, 4), hexrgb("#4a4458"), outline_w=1, gloss=0.5))
    elif muzzle == "trunk":
        def trunk(cc):
            cc.move_to(cx - 9, cy - 2)
            cc.curve_to(cx - 10, cy + 20, cx - 4, cy + 34, cx + 10, cy + 38)
            cc.curve_to(cx + 16, cy + 38, cx + 16, cy + 30, cx + 10, cy + 28)
            cc.curve_to(cx + 4, cy + 24, cx + 8, cy + 12, cx + 9, cy - 2)
            cc.close_path()
        add(g(trunk, fur))
    add(m.image())

    # eyes
    e = Canvas(S, S)
    c = e.ctx
    ey = cy - 6
    ex = 16
    er = 6.2
    if "owl_eyes" in extras:
        for sx in (-1, 1):
            add(g(shapes.circle(cx + sx * 15, ey, 13), light, outline_w=1.5, gloss=0.2))
        er = 7
        ex = 15
    if "frog_eyes" in extras:
        for sx in (-1, 1):
            add(g(shapes.circle(cx + sx * 19, cy - hh + 4, 13), fur))
            add(g(shapes.circle(cx + sx * 19, cy - hh + 4, 9), (1, 1, 1), outline_w=1, gloss=0))
        ey = cy - hh + 4
        ex = 19
    for sx in (-1, 1):
        x = cx + sx * ex
        c.new_sub_path()
        c.arc(x, ey, er, 0, 2 * math.pi)
        c.set_source_rgb(0.14, 0.1, 0.18)
        c.fill()
        c.new_sub_path()
        c.arc(x - 2, ey - 2.4, er * 0.38, 0, 2 * math.pi)
        c.new_sub_path()
        c.arc(x + 2.2, ey + 2, er * 0.18, 0, 2 * math.pi)
        c.set_source_rgb(1, 1, 1)
        c.fill()
    # blush
    if sp not in ("Frog", "Penguin"):
        for sx in (-1, 1):
            bx = cx + sx * (hw - 12)
            gg = cairo.RadialGradient(bx, cy + 8, 0, bx, cy + 8, 8 if "cheeks_big" not in extras else 12)
            gg.add_color_stop_rgba(0, 1, 0.45, 0.55, 0.55)
            gg.add_color_stop_rgba(1, 1, 0.45, 0.55, 0)
            c.set_source(gg)
            c.arc(bx, cy + 8, 12, 0, 2 * math.pi)
            c.fill()
    if "whiskers" in extras:
        c.set_source_rgba(*shade(outline, -0.1), 0.7)
        c.set_line_width(1.3)
        for sx in (-1, 1):
            for k in (-1, 0, 1):
                c.move_to(cx + sx * 14, cy + 12 + k * 3)
                c.line_to(cx + sx * 34, cy + 10 + k * 6)
        c.stroke()
    if "teeth" in extras:
        c.rectangle(cx - 4, cy + 16, 8, 6)
        c.set_source_rgb(1, 1, 1)
        c.fill_preserve()
        c.set_source_rgb(*outline)
        c.set_line_width(1)
        c.stroke()
    if "tuft" in extras:
        c.move_to(cx - 2, cy - hh + 2)
        c.curve_to(cx - 8, cy - hh - 12, cx + 2, cy - hh - 14, cx + 1, cy - hh + 1)
        c.curve_to(cx + 6, cy - hh - 10, cx + 12, cy - hh - 6, cx + 4, cy - hh + 2)
        c.set_source_rgb(*shade(fur, -0.15))
        c.fill()
    add(e.image())
    # a keepsake that tells the colour sets of one species apart: a bow, or a little flower
    if var == 1:
        bow_col = hexrgb(["#ff5a8a", "#3aa6ff", "#ffb52e", "#a968ff"][i % 4])
        bx, by = cx + 24, cy - hh + 4
        for sx in (-1, 1):
            add(g(lambda cc, sx=sx: shapes.polygon(cc, [(bx, by), (bx + sx * 13, by - 8), (bx + sx * 13, by + 8)]),
                  bow_col, outline=shade(bow_col, -0.5), outline_w=1.6, gloss=0.3))
        add(g(shapes.circle(bx, by, 4), bow_col, outline=shade(bow_col, -0.5), outline_w=1.4, gloss=0.3))
    elif var == 2:
        fl_col = hexrgb(["#ffe066", "#ff8fb1", "#c5a3ff", "#ffffff"][i % 4])
        add(g(shapes.flower(cx - 24, cy - hh + 6, 22), fl_col, outline=shade(fl_col, -0.5), outline_w=1.4, gloss=0.3))
        add(g(shapes.circle(cx - 24, cy - hh + 6, 3.5), hexrgb("#ff9a24"), outline_w=0.8, gloss=0))
    return drop_shadow(layers, 2, 3, 2.5, 0.35)


def card_plate():
    """"dwDi.png": the card an animal is shown on, with room for its name at the bottom."""
    w, h = 300, 340
    img = panel(w, h, 36, (1, 0.98, 0.92), (1, 0.9, 0.8), (1, 0.72, 0.4), border_w=7, inner=(1, 1, 1))
    cv = Canvas(w, h)
    c = cv.ctx
    # a soft sky disc behind the animal
    g = cairo.RadialGradient(w / 2, h / 2 - 20, 10, w / 2, h / 2 - 20, 120)
    g.add_color_stop_rgba(0, 0.75, 0.9, 1, 1)
    g.add_color_stop_rgba(1, 0.55, 0.78, 1, 1)
    c.arc(w / 2, h / 2 - 10, 110, 0, 2 * math.pi)
    c.set_source(g)
    c.fill()
    for k in range(8):
        a = k * math.pi / 4 + 0.3
        shapes.star(w / 2 + 128 * math.cos(a), h / 2 - 10 + 128 * math.sin(a), 14)(c)
        c.set_source_rgb(1, 0.8, 0.3)
        c.fill()
    # the name plate strip
    rounded_rect_ = __import__("artlib").rounded_rect
    rounded_rect_(c, 30, h - 72, w - 60, 50, 22)
    c.set_source_rgb(1, 1, 1)
    c.fill_preserve()
    c.set_source_rgb(1, 0.72, 0.4)
    c.set_line_width(3)
    c.stroke()
    img.alpha_composite(cv.image())
    return img


def build():
    for sheet in range(6):
        frames = []
        for i in range(sheet * 15 + 1, sheet * 15 + 16):
            frames.append(("animal%d.png" % i, portrait(i)))
        save_sheet(frames, "UIanimals/animal%d-%d.plist" % (sheet * 15 + 1, sheet * 15 + 15), max_w=620)
    save_dict_plist([(str(i), name(i)) for i in range(1, 91)], "UIanimals/font.plist")
    save_png(card_plate(), "UIanimals/dwDi.png")
    save_png(text_image("Tap to continue", 30, fill=(1, 1, 1), outline=(0.36, 0.16, 0.5), outline_w=4),
             "UIanimals/dianjixu.png")
    save_png(hud.rays(200, 16, (1, 0.92, 0.55)), "UIanimals/shining_2.png")
