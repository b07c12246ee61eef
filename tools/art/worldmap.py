"""The world map: the repeating map tile with its path, the level eggs, stars, lock, marker, clouds,
digit strip, the unlock badge and tips; and the loading screen."""
import math
import random

import cairo
from PIL import Image, ImageFilter

import hud
import pieces
import shapes
from artlib import (Canvas, blank, drop_shadow, glossy, glow, greyed, hexrgb, opacity, panel, paste,
                    paste_center, rounded_rect, save_jpg, save_png, save_sheet, scaled, shade, text_image,
                    text_block, wrap)

TW, TH = 640, 568

# Path through the level nodes. One tile is half a page: its lower half-page holds slots 0-6,
# the upper one slots 7-14, so the path runs between the two sets (tile coordinates, y up).
PATH = [(540, 0), (540, 138), (428, 246), (230, 242), (94, 317), (85, 424), (183, 522), (342, 499),
        (512, 537), (540, 568)]


def catmull(points, steps=24):
    pts = [(points[-2][0], points[-2][1] - TH)] + points + [(points[1][0], points[1][1] + TH)]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            x = 0.5 * (2 * p1[0] + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2 +
                       (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * (2 * p1[1] + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2 +
                       (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    out.append(points[-1])
    return out


def tree(c, x, y, s, col):
    c.save()
    c.translate(x, y)
    c.scale(s, s)
    rounded_rect(c, -4, 0, 8, 18, 3)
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


def map_tile(seed=9):
    rng = random.Random(seed)
    cv = Canvas(TW, TH)
    c = cv.ctx
    c.set_source_rgb(0.52, 0.82, 0.42)
    c.paint()
    # soft lighter and darker meadow patches (drawn wrapped so the tile repeats)
    deco = []
    for i in range(26):
        deco.append((rng.uniform(0, TW), rng.uniform(0, TH), rng.uniform(40, 110), rng.choice([0.08, -0.06, 0.05])))
    for (x, y, r, f) in deco:
        for oy in (-TH, 0, TH):
            cy = TH - (y + oy)
            g = cairo.RadialGradient(x, cy, 0, x, cy, r)
            col = shade((0.52, 0.82, 0.42), f * 2)
            g.add_color_stop_rgba(0, *col, 0.7)
            g.add_color_stop_rgba(1, *col, 0)
            c.set_source(g)
            c.arc(x, cy, r, 0, 2 * math.pi)
            c.fill()
    # a little stream on the right
    pts = catmull(PATH)
    to_img = lambda p: (p[0], TH - p[1])
    # the path: a shadow, a sandy band and a dashed centre line
    for (w, col, a) in ((54, (0.2, 0.45, 0.2), 0.25), (46, (0.78, 0.6, 0.36), 1.0), (38, (0.98, 0.88, 0.62), 1.0)):
        for oy in (-TH, 0, TH):
            c.move_to(pts[0][0], TH - pts[0][1] - oy + (3 if a < 1 else 0))
            for p in pts[1:]:
                c.line_to(p[0], TH - p[1] - oy + (3 if a < 1 else 0))
            c.set_line_width(w)
            c.set_line_cap(cairo.LINE_CAP_ROUND)
            c.set_line_join(cairo.LINE_JOIN_ROUND)
            c.set_source_rgba(*col, a)
            c.stroke()
    # pebbles along the path edge
    for i in range(0, len(pts) - 1, 3):
        x, y = pts[i]
        nx, ny = pts[i + 1]
        dx, dy = nx - x, ny - y
        d = math.hypot(dx, dy) or 1
        ox, oy_ = -dy / d, dx / d
        side = 1 if (i // 3) % 2 else -1
        px, py = x + ox * 17 * side, y + oy_ * 17 * side
        for o in (-TH, 0, TH):
            c.new_sub_path()
            c.arc(px, TH - py - o, 2.6, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.55)
    c.fill()

    # scenery away from the path and the nodes
    def far(x, y, d):
        return all(math.hypot(x - p[0], y - p[1]) > d for p in pts)
    placed = []
    tries = 0
    while len(placed) < 22 and tries < 3000:
        tries += 1
        x, y = rng.uniform(15, TW - 15), rng.uniform(0, TH)
        if far(x, y, 58) and far(x, y + TH, 58) and far(x, y - TH, 58) and all(math.hypot(x - a, y - b) > 46 for a, b, _ in placed):
            placed.append((x, y, rng.choice(["tree", "tree", "bush", "flowers", "rock"])))
    placed.sort(key=lambda p: -p[1])
    for (x, y, kind) in placed:
        for o in (-TH, 0, TH):
            iy = TH - y - o
            if iy < -80 or iy > TH + 80:
                continue
            if kind == "tree":
                col = hexrgb(rng.choice(["#3fa34d", "#4cb85a", "#2f9447"]))
                # shadow
                c.save()
                c.translate(x + 6, iy + 18)
                c.scale(22, 7)
                c.arc(0, 0, 1, 0, 2 * math.pi)
                c.restore()
                c.set_source_rgba(0.1, 0.3, 0.1, 0.25)
                c.fill()
                tree(c, x, iy, rng.uniform(0.9, 1.3), col)
            elif kind == "bush":
                for (dx, r) in ((-10, 10), (0, 13), (11, 10)):
                    c.new_sub_path()
                    c.arc(x + dx, iy, r, 0, 2 * math.pi)
                c.set_source_rgb(0.32, 0.66, 0.32)
                c.fill()
                for k in range(3):
                    c.new_sub_path()
                    c.arc(x - 8 + k * 8, iy - 4 + (k % 2) * 5, 2.2, 0, 2 * math.pi)
                c.set_source_rgb(1, 0.45, 0.5)
                c.fill()
            elif kind == "flowers":
                for k in range(5):
                    fx, fy = x + rng.uniform(-16, 16), iy + rng.uniform(-10, 10)
                    shapes.flower(fx, fy, rng.uniform(9, 13))(c)
                    c.set_source_rgb(*hexrgb(rng.choice(["#ffffff", "#ffe066", "#ff8fb1", "#c5a3ff"])))
                    c.fill()
            else:
                c.save()
                c.translate(x, iy)
                c.scale(14, 9)
                c.arc(0, 0, 1, 0, 2 * math.pi)
                c.restore()
                c.set_source_rgb(0.72, 0.72, 0.8)
                c.fill()
                c.save()
                c.translate(x - 3, iy - 3)
                c.scale(7, 4)
                c.arc(0, 0, 1, 0, 2 * math.pi)
                c.restore()
                c.set_source_rgba(1, 1, 1, 0.5)
                c.fill()
    return cv.image()


# ---------------------------------------------------------------- map pieces

def egg(look):
    w, h = 68, 82

    def shape(c):
        c.save()
        c.translate(34, 44)
        c.move_to(0, -36)
        c.curve_to(22, -36, 30, 2, 30, 12)
        c.curve_to(30, 30, 16, 36, 0, 36)
        c.curve_to(-16, 36, -30, 30, -30, 12)
        c.curve_to(-30, 2, -22, -36, 0, -36)
        c.close_path()
        c.restore()
    if look == "nopass":
        img = glossy(w, h, shape, hexrgb("#d9d4e6"), outline=(0.55, 0.5, 0.66), outline_w=2.5, gloss=0.45)
        cv = Canvas(w, h)
        c = cv.ctx
        for (x, y, r) in ((22, 30, 4), (44, 24, 3), (46, 46, 5), (24, 54, 3)):
            c.new_sub_path()
            c.arc(x, y, r, 0, 2 * math.pi)
        c.set_source_rgba(0.6, 0.56, 0.72, 0.45)
        c.fill()
        img.alpha_composite(cv.image())
        return img
    if look == "now":
        img = glossy(w, h, shape, hexrgb("#ffd84a"), outline=(0.7, 0.42, 0.05), outline_w=2.5, gloss=0.6)
        cv = Canvas(w, h)
        c = cv.ctx
        c.save()
        shape(c)
        c.clip()
        # zig-zag band and dots: a painted egg
        c.move_to(0, 40)
        for i in range(9):
            c.line_to(i * 8 + 4, 34 if i % 2 else 46)
        c.set_line_width(5)
        c.set_source_rgb(1, 0.5, 0.45)
        c.stroke()
        for (x, y) in ((20, 24), (34, 18), (48, 26), (22, 62), (46, 62)):
            c.new_sub_path()
            c.arc(x, y, 3.2, 0, 2 * math.pi)
        c.set_source_rgb(0.45, 0.75, 1)
        c.fill()
        c.restore()
        img.alpha_composite(cv.image())
        return img
    # passed: the hatched shell, open at the top with a happy glow inside
    img = blank(w, h)
    inner = Canvas(w, h)
    c = inner.ctx
    c.save()
    shape(c)
    c.clip()
    g = cairo.RadialGradient(34, 34, 2, 34, 40, 34)
    g.add_color_stop_rgb(0, 1, 0.98, 0.85)
    g.add_color_stop_rgb(1, 1, 0.85, 0.55)
    c.set_source(g)
    c.paint()
    c.restore()
    img.alpha_composite(drop_shadow(inner.image(), 1.5, 2.5, 2, 0.35))

    def lower(c):
        c.save()
        c.translate(34, 44)
        c.move_to(-30, 4)
        for i in range(9):
            c.line_to(-30 + i * 7.5, -6 if i % 2 else 4)
        c.line_to(30, 4)
        c.curve_to(31, 30, 16, 36, 0, 36)
        c.curve_to(-16, 36, -31, 30, -30, 4)
        c.close_path()
        c.restore()
    img.alpha_composite(glossy(w, h, lower, hexrgb("#8fd8ff"), outline=(0.15, 0.45, 0.7), outline_w=2.5,
                               shadow=False, gloss=0.4))
    cv = Canvas(w, h)
    c = cv.ctx
    for (x, y) in ((20, 60), (34, 66), (48, 60)):
        shapes.star(x, y, 9)(c)
        c.set_source_rgb(1, 1, 1)
        c.fill()
    img.alpha_composite(cv.image())
    return img


def egg_effect_frames(n=8):
    frames = []
    for i in range(n):
        t = i / n
        cv = Canvas(96, 108)
        c = cv.ctx
        p = 0.5 + 0.5 * math.sin(t * 2 * math.pi)
        c.save()
        c.translate(48, 56)
        c.scale(1.0, 1.15)
        g = cairo.RadialGradient(0, 0, 20, 0, 0, 46)
        g.add_color_stop_rgba(0, 1, 0.95, 0.5, 0.0)
        g.add_color_stop_rgba(0.6, 1, 0.9, 0.4, 0.25 + 0.25 * p)
        g.add_color_stop_rgba(1, 1, 0.9, 0.4, 0)
        c.arc(0, 0, 46, 0, 2 * math.pi)
        c.set_source(g)
        c.fill()
        c.restore()
        for k in range(4):
            a = t * 2 * math.pi + k * math.pi / 2
            x, y = 48 + 40 * math.cos(a), 56 + 46 * math.sin(a)
            shapes.star(x, y, 9 + 3 * p)(c)
            c.set_source_rgba(1, 1, 0.85, 0.95)
            c.fill()
        frames.append(cv.image())
    return frames


def node_star(lit, size=28):
    return hud.star_pic(size, lit)


def lock():
    img = blank(50, 58)
    cv = Canvas(50, 58)
    c = cv.ctx
    c.arc(25, 24, 12, math.pi, 2 * math.pi)
    c.line_to(37, 30)
    c.move_to(13, 30)
    c.line_to(13, 24)
    c.set_line_width(6)
    c.set_source_rgb(0.55, 0.55, 0.65)
    c.stroke()
    img.alpha_composite(drop_shadow(cv.image(), 1, 2, 1.5, 0.3))
    body = glossy(50, 58, shapes.rrect(6, 26, 38, 28, 7), hexrgb("#ffb33a"), outline_w=2.4)
    img.alpha_composite(body)
    k = Canvas(50, 58)
    c = k.ctx
    c.arc(25, 37, 4, 0, 2 * math.pi)
    c.move_to(23, 39)
    c.line_to(22, 47)
    c.line_to(28, 47)
    c.line_to(27, 39)
    c.close_path()
    c.set_source_rgb(0.5, 0.28, 0.05)
    c.fill()
    img.alpha_composite(k.image())
    return img


def focus_marker():
    """The current-level marker: a bobbing pink balloon-pin pointing down at the egg."""
    img = glossy(56, 70, shapes.heart(28, 30, 48), hexrgb("#ff5a8a"), outline=(1, 1, 1), outline_w=3)
    cv = Canvas(56, 70)
    c = cv.ctx
    c.move_to(28, 56)
    c.line_to(22, 64)
    c.line_to(34, 64)
    c.close_path()
    shapes.star(28, 30, 20)(c)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    img.alpha_composite(cv.image())
    return img


def cloud(w=190, h=120):
    """A cloud puff wholly inside its picture, shadow included: the map scales it up to 5 times,
    so a puff cut by the picture's edge would show as a straight-edged block in the sky. The
    puffs of hud.cloud_path reach 78 left, 85 right, 54 up and 46 down of its point."""
    cv = Canvas(w, h)
    c = cv.ctx
    hud.cloud_path(c, w / 2 - 3.5, h / 2 + 4, 1.0)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, 1, 1, 1)
    g.add_color_stop_rgb(1, 0.86, 0.9, 1)
    c.set_source(g)
    c.fill()
    return drop_shadow(cv.image(), 0, 3, 3, 0.18, (80, 100, 160))


def unlock_badge():
    w, h = 280, 210
    img = blank(w, h)
    ribbon = panel(250, 64, 26, (1, 0.55, 0.62), (0.9, 0.3, 0.45), (1, 1, 1), border_w=4)
    t = text_image("Unlocked!", 40, fill=(1, 1, 1), outline=(0.55, 0.1, 0.25), outline_w=5, shadow=False)
    paste_center(ribbon, t, 125, 30)
    lk = scaled(lock(), 2.1)
    # an open shackle: lift it by cropping the lock's top half up a little
    top = lk.crop((0, 0, lk.width, int(lk.height * 0.48)))
    bottom = lk.crop((0, int(lk.height * 0.48), lk.width, lk.height))
    paste(img, top, w / 2 - lk.width / 2 + 14, 4)
    paste(img, bottom, w / 2 - lk.width / 2, 4 + int(lk.height * 0.48))
    paste_center(img, ribbon, w / 2, h - 38)
    return img


def tip_text(lines, col=(0.36, 0.16, 0.5)):
    t = text_block(lines, 26, 400, color=col)
    return t.crop(t.getbbox())


def digit_strip_map():
    from board import digits_strip
    return digits_strip(16, 22, 20, (1, 1, 1), (1, 0.95, 0.8), (0.45, 0.25, 0.1), 3)


# ---------------------------------------------------------------- loading screen

def studio_mark(s=1.0):
    """The studio's fox-eared heart with its face, 140 x 140 at s = 1 (the desktop icons scale it)."""
    n = int(round(140 * s))
    mark = glossy(n, n, shapes.heart(70 * s, 74 * s, 112 * s), hexrgb("#ff8a3d"), outline=(0.6, 0.25, 0.05),
                  outline_w=3.5 * s)
    ears = Canvas(n, n)
    c = ears.ctx
    for sx in (-1, 1):
        c.move_to((70 + sx * 18) * s, 40 * s)
        c.line_to((70 + sx * 46) * s, 8 * s)
        c.line_to((70 + sx * 50) * s, 46 * s)
        c.close_path()
    c.set_source_rgb(1, 0.55, 0.24)
    c.fill_preserve()
    c.set_source_rgb(0.6, 0.25, 0.05)
    c.set_line_width(3 * s)
    c.stroke()
    full = blank(n, n)
    full.alpha_composite(drop_shadow(ears.image(), 1 * s, 2 * s, 2 * s, 0.3))
    full.alpha_composite(mark)
    face = Canvas(n, n)
    c = face.ctx
    for ex in (52, 88):
        c.new_sub_path()
        c.arc(ex * s, 66 * s, 6 * s, 0, 2 * math.pi)
    c.set_source_rgb(0.2, 0.1, 0.05)
    c.fill()
    c.move_to(58 * s, 88 * s)
    c.curve_to(64 * s, 96 * s, 76 * s, 96 * s, 82 * s, 88 * s)
    c.set_line_width(3.5 * s)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.stroke()
    full.alpha_composite(face.image())
    return full


def logo(bg=False):
    w, h = 520, 300
    img = Image.new("RGBA", (w, h), (255, 255, 255, 255 if bg else 0))
    if bg:
        cv = Canvas(w, h)
        g = cairo.RadialGradient(w / 2, h / 2, 10, w / 2, h / 2, w * 0.6)
        g.add_color_stop_rgb(0, 1, 1, 1)
        g.add_color_stop_rgb(1, 0.93, 0.9, 1)
        cv.ctx.set_source(g)
        cv.ctx.paint()
        img = cv.image()
    # the studio mark: a fox-eared heart with the studio's name
    full = studio_mark()
    paste_center(img, full, w / 2, 100)
    t = text_image("Merry Den Studio", 44, fill=(0.45, 0.22, 0.6), outline=(1, 1, 1), outline_w=4)
    paste_center(img, t, w / 2, 225)
    return img


def title_art():
    """The game's title over the loading background."""
    w = 560
    img = blank(w, 300)
    t = hud.banner_text("MerryDen", 110, (1, 0.95, 0.55), (1, 0.62, 0.2), (0.55, 0.18, 0.42), max_w=540)
    paste_center(img, t, w / 2, 120)
    sub = text_image("Match sweets, hatch friends!", 30, fill=(1, 1, 1), outline=(0.45, 0.2, 0.55), outline_w=4)
    paste_center(img, sub, w / 2, 225)
    row = blank(w, 80)
    for k in range(6):
        paste_center(row, pieces.colour_piece(k + 1), 70 + k * 84, 40)
    paste(img, row, 0, 0)
    return img


def loading_background():
    bg = hud.level_background(640, 1136, seed=8)
    paste_center(bg, title_art(), 320, 330)
    # a few animals waiting in the grass
    import animals
    for i, (x, y) in enumerate(((120, 770), (320, 800), (520, 770))):
        a = animals.portrait(i * 17 + 3)
        paste_center(bg, scaled(a, 1.05), x, y)
    return bg


def slider_track():
    return panel(520, 40, 20, (0.36, 0.2, 0.52), (0.28, 0.14, 0.42), (1, 1, 1), border_w=4, gloss=False,
                 shadow=False)


def slider_progress():
    return hud.score_fill(508, 28)


def enter_button():
    return button(280, 100, "#48c75c", "Play!", 48)


def button(w, h, col, text, size=36):
    base = hexrgb(col)
    img = panel(w, h, min(h / 2, 34), shade(base, 0.25), shade(base, -0.15), (1, 1, 1), border_w=5,
                inner=shade(base, 0.55))
    if text:
        t = text_image(text, size, fill=(1, 1, 1), outline=shade(base, -0.55), outline_w=size * 0.13,
                       shadow=True, max_w=w - 30)
        paste_center(img, t, w / 2, h / 2 - 2)
    return img


def build():
    tile = map_tile()
    save_png(tile, "UItex/main/map_640x568.png")
    import maptiles
    for i, t in enumerate(maptiles.tiles()[0]):
        save_png(t, "UItex/main/map_%d.png" % i)
    from board import digits_strip
    # the digits of the window base's numbers (the map's hearts, gold and stars boxes)
    save_png(digits_strip(24, 34, 30, (1, 1, 1), (1, 0.95, 0.7), (0.3, 0.14, 0.45), 3.5), "merrydenUI/newNum/jixu.png")
    save_sheet([
        ("egg_pass.png", egg("pass")),
        ("egg_nopass.png", egg("nopass")),
        ("egg_now.png", egg("now")),
        ("star_gold.png", node_star(True)),
        ("star_grey.png", node_star(False)),
    ], "UItex/main/CheckPoint.plist")
    save_sheet([("egg_effect%d.png" % (i + 1), f) for i, f in enumerate(egg_effect_frames())],
               "UItex/main/egg_effect.plist")
    save_png(cloud(), "UItex/main/cloud.png")
    save_png(focus_marker(), "UItex/main/focus.png")
    save_png(lock(), "UItex/main/lock.png")
    save_png(digit_strip_map(), "UItex/main/dituShuzi.png")
    save_png(unlock_badge(), "UItex/main/unlock.png")
    save_png(tip_text(["Collect more stars", "to open this land!"]), "UItex/unlock/tip1.png")
    save_png(tip_text(["You have enough stars.", "Tap Unlock to go on!"], (0.15, 0.5, 0.2)), "UItex/unlock/tip2.png")

    save_png(logo(), "UItex/Loading/logo.png")
    save_jpg(logo(bg=True), "UItex/Loading/logo.jpg", quality=90)
    save_jpg(loading_background(), "UItex/Loading/loadbg.jpg", quality=85)
    save_png(slider_track(), "UItex/Loading/sliderTrack.png")
    save_png(slider_progress(), "UItex/Loading/sliderProgress.png")
    save_png(enter_button(), "UItex/Loading/entergame.png")
