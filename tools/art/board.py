"""Board pictures: cells, roads, covers, creatures, the outline pieces and every board effect."""
import math
import random

import cairo
from PIL import Image, ImageChops, ImageFilter

import shapes
from artlib import (Canvas, blank, drop_shadow, glossy, glow, hexrgb, opacity, paste, paste_center,
                    rotated, save_png, save_sheet, scaled, shade, set_font, text_image, rounded_rect)

CELL = 70
BORDER = (1.0, 0.96, 0.86)      # outline band colour (opaque)
BORDER_T = 8                    # band thickness; the short pieces are 4 x 4


# ---------------------------------------------------------------- cells

def grid_cell():
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    rounded_rect(c, 1.5, 1.5, 67, 67, 10)
    g = cairo.LinearGradient(0, 0, 70, 70)
    g.add_color_stop_rgba(0, 0.30, 0.36, 0.72, 0.62)
    g.add_color_stop_rgba(1, 0.16, 0.18, 0.46, 0.70)
    c.set_source(g)
    c.fill_preserve()
    c.set_line_width(1.2)
    c.set_source_rgba(1, 1, 1, 0.18)
    c.stroke()
    # soft inner light at the top left
    rounded_rect(c, 4, 4, 62, 30, 8)
    g2 = cairo.LinearGradient(0, 4, 0, 34)
    g2.add_color_stop_rgba(0, 1, 1, 1, 0.10)
    g2.add_color_stop_rgba(1, 1, 1, 1, 0)
    c.set_source(g2)
    c.fill()
    return cv.image()


def road_tile(kind="road"):
    rng = random.Random(7)
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    rounded_rect(c, 3, 3, 64, 64, 12)
    g = cairo.RadialGradient(28, 26, 2, 35, 35, 46)
    g.add_color_stop_rgb(0, 0.98, 0.88, 0.64)
    g.add_color_stop_rgb(1, 0.86, 0.68, 0.42)
    c.set_source(g)
    c.fill_preserve()
    c.set_source_rgb(0.66, 0.48, 0.28)
    c.set_line_width(2)
    c.stroke()
    # cobbles
    for (x, y, r) in ((20, 20, 7), (40, 16, 6), (54, 30, 7), (28, 38, 8), (48, 50, 7), (18, 54, 6), (36, 58, 5),
                      (58, 56, 4), (12, 36, 4)):
        x += rng.uniform(-1, 1)
        y += rng.uniform(-1, 1)
        c.save()
        c.translate(x, y)
        c.scale(1.0, 0.8)
        c.arc(0, 0, r, 0, 2 * math.pi)
        c.restore()
        cg = cairo.RadialGradient(x - r * 0.3, y - r * 0.3, 0, x, y, r)
        cg.add_color_stop_rgb(0, 0.99, 0.95, 0.84)
        cg.add_color_stop_rgb(1, 0.80, 0.66, 0.46)
        c.set_source(cg)
        c.fill_preserve()
        c.set_source_rgba(0.55, 0.38, 0.2, 0.7)
        c.set_line_width(1)
        c.stroke()
    img = cv.image()
    if kind == "entry":
        # a green start ring with a paw print feel
        ring = Canvas(CELL, CELL)
        r = ring.ctx
        r.arc(35, 35, 22, 0, 2 * math.pi)
        r.set_source_rgba(0.3, 0.8, 0.35, 0.9)
        r.set_line_width(5)
        r.stroke()
        shapes.star(35, 35, 26)(r)
        r.set_source_rgb(1, 1, 1)
        r.fill_preserve()
        r.set_source_rgb(0.25, 0.62, 0.3)
        r.set_line_width(2)
        r.stroke()
        img.alpha_composite(drop_shadow(ring.image(), 1, 2, 1.5, 0.3))
    elif kind == "exit":
        img.alpha_composite(house(46))
    return img


def house(size):
    """The walker's home: a little red-roofed hut."""
    s = size / 46.0
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    c.translate(35 - 23 * s, 35 - 21 * s)
    c.scale(s, s)
    rounded_rect(c, 7, 18, 32, 24, 3)
    c.set_source_rgb(1, 0.93, 0.78)
    c.fill_preserve()
    c.set_source_rgb(0.55, 0.35, 0.2)
    c.set_line_width(2)
    c.stroke()
    rounded_rect(c, 18, 27, 10, 15, 4)
    c.set_source_rgb(0.62, 0.38, 0.2)
    c.fill()
    c.move_to(2, 21)
    c.line_to(23, 3)
    c.line_to(44, 21)
    c.close_path()
    g = cairo.LinearGradient(0, 3, 0, 21)
    g.add_color_stop_rgb(0, 1, 0.45, 0.4)
    g.add_color_stop_rgb(1, 0.85, 0.22, 0.25)
    c.set_source(g)
    c.fill_preserve()
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgb(0.55, 0.1, 0.15)
    c.stroke()
    shapes.heart(23, 14, 7)(c)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    return drop_shadow(cv.image(), 1, 2, 1.5, 0.35)


def shell(n):
    """Shell layers under a piece: translucent scalloped tiles, deeper for more layers."""
    cols = {1: ("#9fe8ff", 0.55), 2: ("#4fc3e8", 0.7), 3: ("#2a7fd0", 0.82)}
    base, alpha = cols[n]
    base = hexrgb(base)
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    rounded_rect(c, 3, 3, 64, 64, 11)
    g = cairo.LinearGradient(0, 3, 0, 67)
    g.add_color_stop_rgba(0, *shade(base, 0.35), alpha)
    g.add_color_stop_rgba(1, *shade(base, -0.15), alpha)
    c.set_source(g)
    c.fill_preserve()
    c.set_source_rgba(*shade(base, 0.6), 0.95)
    c.set_line_width(2.5)
    c.stroke()
    if n >= 3:
        rounded_rect(c, 8, 8, 54, 54, 8)
        c.set_source_rgba(1, 1, 1, 0.6)
        c.set_line_width(1.6)
        c.stroke()
    # scallop ribs fanning from the bottom
    c.save()
    rounded_rect(c, 3, 3, 64, 64, 11)
    c.clip()
    c.set_source_rgba(1, 1, 1, 0.22 + 0.06 * n)
    c.set_line_width(1.6)
    for i in range(-3, 4):
        c.move_to(35, 70)
        c.line_to(35 + i * 14, 0)
    c.stroke()
    for k in range(n):
        c.arc(35, 70, 20 + k * 14, math.pi, 2 * math.pi)
        c.stroke()
    c.restore()
    return cv.image()


def shell_goal():
    """The shells goal's icon (HUD, start and goal windows): the shell drawn opaque and deep, so it
    reads on the light target slots where the board's translucent tiles would look washed out."""
    base = hexrgb("#2f93dc")
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    rounded_rect(c, 5, 5, 60, 60, 12)
    g = cairo.LinearGradient(0, 5, 0, 65)
    g.add_color_stop_rgb(0, *shade(base, 0.3))
    g.add_color_stop_rgb(1, *shade(base, -0.3))
    c.set_source(g)
    c.fill_preserve()
    c.set_source_rgb(*shade(base, -0.5))
    c.set_line_width(3)
    c.stroke()
    c.save()
    rounded_rect(c, 5, 5, 60, 60, 12)
    c.clip()
    c.set_source_rgba(1, 1, 1, 0.75)
    c.set_line_width(2.2)
    for i in range(-3, 4):
        c.move_to(35, 68)
        c.line_to(35 + i * 13, 2)
    c.stroke()
    for k in range(2):
        c.arc(35, 68, 19 + k * 14, math.pi, 2 * math.pi)
        c.stroke()
    c.restore()
    c.arc(24, 20, 6, 0, 2 * math.pi)  # a gloss dot from the top left
    c.set_source_rgba(1, 1, 1, 0.55)
    c.fill()
    return cv.image()


BLOCKS = {
    1: ("ice", "#bfefff", 0.62),
    2: ("ice", "#8fdcff", 0.78),
    3: ("wood", "#d99a55", 1.0),
    4: ("wood", "#b87435", 1.0),
    5: ("stone", "#b9b4c8", 1.0),
    6: ("stone", "#8d87a3", 1.0),
    7: ("metal", "#7c8aa6", 1.0),
}


def block(n):
    kind, col, alpha = BLOCKS[n]
    base = hexrgb(col)
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    rounded_rect(c, 2, 2, 66, 66, 9)
    g = cairo.LinearGradient(0, 2, 60, 68)
    g.add_color_stop_rgba(0, *shade(base, 0.4), alpha)
    g.add_color_stop_rgba(0.5, *base, alpha)
    g.add_color_stop_rgba(1, *shade(base, -0.3), alpha)
    c.set_source(g)
    c.fill_preserve()
    c.set_line_width(2.5)
    c.set_source_rgba(*shade(base, -0.5), 1)
    c.stroke()
    c.save()
    rounded_rect(c, 2, 2, 66, 66, 9)
    c.clip()
    if kind == "ice":
        c.set_source_rgba(1, 1, 1, 0.75)
        c.set_line_width(3)
        c.move_to(12, 30)
        c.line_to(30, 12)
        c.move_to(14, 44)
        c.line_to(44, 14)
        c.stroke()
        if n == 2:
            c.set_line_width(1.2)
            c.set_source_rgba(0.3, 0.5, 0.8, 0.6)
            c.move_to(40, 60)
            c.line_to(47, 46)
            c.line_to(58, 42)
            c.move_to(47, 46)
            c.line_to(45, 36)
            c.stroke()
    elif kind == "wood":
        c.set_source_rgba(*shade(base, -0.45), 0.6)
        c.set_line_width(1.4)
        for y in (18, 35, 52):
            c.move_to(2, y)
            c.line_to(68, y)
        c.stroke()
        c.set_source_rgba(1, 1, 1, 0.18)
        for y in (10, 27, 44, 61):
            c.move_to(6, y)
            c.curve_to(20, y - 2, 40, y + 2, 64, y)
        c.stroke()
        if n == 4:
            for x in (14, 56):
                c.rectangle(x - 4, 2, 8, 66)
            c.set_source_rgba(0.45, 0.45, 0.55, 1)
            c.fill()
            for x in (14, 56):
                for y in (10, 35, 60):
                    c.new_sub_path()
                    c.arc(x, y, 2, 0, 2 * math.pi)
            c.set_source_rgb(0.85, 0.85, 0.9)
            c.fill()
    elif kind == "stone":
        c.set_source_rgba(*shade(base, -0.5), 0.7)
        c.set_line_width(1.6)
        for (x0, y0, x1, y1) in ((2, 24, 68, 24), (2, 46, 68, 46), (30, 2, 30, 24), (50, 24, 50, 46),
                                 (22, 46, 22, 68), (46, 46, 46, 68)):
            c.move_to(x0, y0)
            c.line_to(x1, y1)
        c.stroke()
        if n == 6:
            for (x, y, r) in ((12, 62, 7), (20, 66, 6), (62, 8, 6)):
                c.arc(x, y, r, 0, 2 * math.pi)
                c.set_source_rgba(0.45, 0.75, 0.35, 0.9)
                c.fill()
    else:
        c.set_source_rgba(1, 1, 1, 0.25)
        c.rectangle(2, 2, 66, 20)
        c.fill()
        for x in (12, 58):
            for y in (12, 58):
                c.arc(x, y, 3.5, 0, 2 * math.pi)
                c.set_source_rgb(0.92, 0.94, 1)
                c.fill_preserve()
                c.set_source_rgb(0.3, 0.34, 0.45)
                c.set_line_width(1)
                c.stroke()
        c.set_line_width(3)
        c.set_source_rgba(0.3, 0.34, 0.45, 0.9)
        c.move_to(35, 14)
        c.line_to(35, 56)
        c.move_to(14, 35)
        c.line_to(56, 35)
        c.stroke()
    c.restore()
    img = cv.image()
    if n >= 2:
        badge = glossy(22, 22, shapes.circle(11, 11, 9), hexrgb("#ffffff"), outline=(0.3, 0.25, 0.4),
                       outline_w=1.6, shadow=False, gloss=0.1)
        t = text_image(str(n), 13, fill=(0.3, 0.22, 0.45), outline=None, shadow=False)
        paste_center(badge, t, 11, 11.5)
        paste(img, badge, 47, 47)
    return img


def cobweb():
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    cx, cy = 35, 35
    spokes = 8
    ang = [i * 2 * math.pi / spokes + 0.2 for i in range(spokes)]
    c.set_source_rgba(1, 1, 1, 0.9)
    c.set_line_width(1.6)
    for a in ang:
        c.move_to(cx, cy)
        c.line_to(cx + 40 * math.cos(a), cy + 40 * math.sin(a))
    c.stroke()
    for k, r in enumerate((8, 15, 22, 29)):
        for i in range(spokes):
            a0, a1 = ang[i], ang[(i + 1) % spokes] + (2 * math.pi if i == spokes - 1 else 0)
            p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
            p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
            m = (a0 + a1) / 2
            q = (cx + r * 0.82 * math.cos(m), cy + r * 0.82 * math.sin(m))
            c.move_to(*p0)
            c.curve_to(q[0], q[1], q[0], q[1], *p1)
    c.set_line_width(1.3)
    c.stroke()
    img = cv.image()
    sh = drop_shadow(img, 1, 1, 1, 0.5, (40, 40, 80))
    out = blank(CELL, CELL)
    # a faint milky wash so the web reads over bright pieces
    wash = Canvas(CELL, CELL)
    wash.ctx.arc(35, 35, 31, 0, 2 * math.pi)
    wash.ctx.set_source_rgba(1, 1, 1, 0.16)
    wash.ctx.fill()
    out.alpha_composite(wash.image())
    out.alpha_composite(sh)
    return out


def lock():
    """"item_lock.png": a locked piece's chains, crossed over the piece, with a padlock in the
    middle (laid over the piece's own picture)."""
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    for (x0, y0, x1, y1) in ((6, 6, 64, 64), (64, 6, 6, 64)):
        for k in range(6):
            t = (k + 0.5) / 6
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            c.save()
            c.translate(x, y)
            c.rotate(math.atan2(y1 - y0, x1 - x0) + (math.pi / 2 if k % 2 else 0))
            c.scale(1, 0.55)
            c.arc(0, 0, 6, 0, 2 * math.pi)
            c.restore()
            c.set_source_rgb(0.42, 0.45, 0.52)
            c.set_line_width(4.2)
            c.stroke_preserve()
            c.set_source_rgb(0.78, 0.8, 0.86)
            c.set_line_width(2.2)
            c.stroke()
    # the padlock: shackle, then body
    c.arc(35, 31, 8, math.pi, 2 * math.pi)
    c.set_source_rgb(0.45, 0.45, 0.5)
    c.set_line_width(4)
    c.stroke()
    rounded_rect(c, 24, 30, 22, 18, 4)
    g = cairo.LinearGradient(0, 30, 0, 48)
    g.add_color_stop_rgb(0, 1, 0.85, 0.35)
    g.add_color_stop_rgb(1, 0.85, 0.6, 0.1)
    c.set_source(g)
    c.fill_preserve()
    c.set_source_rgb(0.55, 0.35, 0.05)
    c.set_line_width(1.8)
    c.stroke()
    c.arc(35, 38, 2.4, 0, 2 * math.pi)
    c.set_source_rgb(0.4, 0.25, 0.05)
    c.fill()
    return drop_shadow(cv.image(), 1, 1.5, 1, 0.45, (40, 40, 80))


def own_shell():
    """"item_shell.png": a piece's shell of its own, a clear bubble with a glint round the piece."""
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    c.arc(35, 35, 31, 0, 2 * math.pi)
    g = cairo.RadialGradient(26, 24, 4, 35, 35, 32)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.05)
    g.add_color_stop_rgba(0.8, 0.75, 0.92, 1, 0.18)
    g.add_color_stop_rgba(1, 0.5, 0.8, 1, 0.55)
    c.set_source(g)
    c.fill_preserve()
    c.set_source_rgba(0.35, 0.7, 0.95, 0.95)
    c.set_line_width(2.6)
    c.stroke()
    c.arc(35, 35, 24, math.pi * 1.1, math.pi * 1.45)
    c.set_source_rgba(1, 1, 1, 0.9)
    c.set_line_width(3.2)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.stroke()
    return cv.image()


def spider(frame, n=8):
    t = frame / n
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgb(0.25, 0.15, 0.35)
    c.set_line_width(3)
    for side in (-1, 1):
        for k in range(4):
            ph = math.sin(t * 2 * math.pi + k * 1.6 + (0 if side > 0 else math.pi)) * 4
            by = 34 + (k - 1.5) * 6
            c.move_to(35 + side * 8, by)
            c.line_to(35 + side * 20, by - 9 + ph * 0.5)
            c.line_to(35 + side * 29, by + 4 + (k - 1.5) * 5 + ph)
    c.stroke()
    img = cv.image()
    bob = 1.5 * math.sin(t * 2 * math.pi)
    body = glossy(CELL, CELL, shapes.ellipse(35, 38 + bob, 15, 14), hexrgb("#8a56c8"), outline_w=2.2,
                  shadow=False)
    head = glossy(CELL, CELL, shapes.circle(35, 25 + bob, 10), hexrgb("#9d6ad8"), outline_w=2.2,
                  shadow=False, gloss=0.3)
    img.alpha_composite(body)
    img.alpha_composite(head)
    f = Canvas(CELL, CELL)
    c = f.ctx
    for ex in (31, 39):
        c.arc(ex, 24 + bob, 3.3, 0, 2 * math.pi)
        c.set_source_rgb(1, 1, 1)
        c.fill()
        c.arc(ex, 24.6 + bob, 1.8, 0, 2 * math.pi)
        c.set_source_rgb(0.1, 0.05, 0.15)
        c.fill()
    c.move_to(32, 30 + bob)
    c.curve_to(34, 32 + bob, 36, 32 + bob, 38, 30 + bob)
    c.set_source_rgb(0.2, 0.08, 0.25)
    c.set_line_width(1.4)
    c.stroke()
    # a pale mark on the back
    shapes.heart(35, 40 + bob, 9)(c)
    c.set_source_rgba(1, 0.8, 0.95, 0.8)
    c.fill()
    img.alpha_composite(f.image())
    return drop_shadow(img, 1.5, 2.5, 2, 0.35)


def pitch():
    """Sticky purple-brown goo poured over a cell."""
    rng = random.Random(11)
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    pts = []
    for i in range(24):
        a = i * 2 * math.pi / 24
        r = 31 + rng.uniform(-2.5, 2.5)
        if i in (5, 7, 18):
            r += 4
        pts.append((35 + r * math.cos(a), 35 + r * math.sin(a)))

    def blob(cc):
        n = len(pts)
        cc.move_to((pts[0][0] + pts[1][0]) / 2, (pts[0][1] + pts[1][1]) / 2)
        for i in range(1, n + 1):
            p = pts[i % n]
            q = pts[(i + 1) % n]
            cc.curve_to(p[0], p[1], p[0], p[1], (p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        cc.close_path()
    img = glossy(CELL, CELL, blob, hexrgb("#5b3a52"), outline=(0.2, 0.1, 0.18), outline_w=2, gloss=0.6,
                 shadow=False, hi=0.3)
    f = Canvas(CELL, CELL)
    c = f.ctx
    for (x, y, r) in ((22, 46, 4), (46, 24, 3), (50, 48, 5)):
        c.arc(x, y, r, 0, 2 * math.pi)
        c.set_source_rgba(0.35, 0.2, 0.32, 1)
        c.fill()
        c.arc(x - r * 0.3, y - r * 0.3, r * 0.35, 0, 2 * math.pi)
        c.set_source_rgba(1, 1, 1, 0.5)
        c.fill()
    img.alpha_composite(f.image())
    return drop_shadow(img, 1, 2, 2, 0.3)


def volcano():
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    img = blank(CELL, CELL)

    def cone(cc):
        cc.move_to(6, 62)
        cc.curve_to(14, 52, 20, 30, 26, 20)
        cc.line_to(44, 20)
        cc.curve_to(50, 30, 56, 52, 64, 62)
        cc.curve_to(48, 67, 22, 67, 6, 62)
        cc.close_path()
    img.alpha_composite(glossy(CELL, CELL, cone, hexrgb("#c9864e"), outline_w=2.4, shadow=False, gloss=0.35))
    f = Canvas(CELL, CELL)
    c = f.ctx
    # goo at the top, running down
    c.move_to(24, 22)
    c.curve_to(28, 14, 42, 14, 46, 22)
    c.curve_to(47, 30, 44, 34, 43, 30)
    c.curve_to(42, 26, 40, 34, 38, 36)
    c.curve_to(36, 38, 35, 28, 33, 27)
    c.curve_to(30, 26, 30, 36, 27, 33)
    c.curve_to(24, 30, 23, 26, 24, 22)
    c.close_path()
    c.set_source_rgb(0.36, 0.23, 0.33)
    c.fill_preserve()
    c.set_source_rgb(0.2, 0.1, 0.18)
    c.set_line_width(1.5)
    c.stroke()
    for (x, y, r) in ((35, 9, 4), (27, 6, 2.5), (44, 5, 3)):
        c.arc(x, y, r, 0, 2 * math.pi)
        c.set_source_rgb(0.42, 0.27, 0.38)
        c.fill()
    c.arc(31, 19, 2.2, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.6)
    c.fill()
    img.alpha_composite(f.image())
    return drop_shadow(img, 1.5, 2.5, 2, 0.35)


def exit_sign():
    """Hangs below an exit cell: a green tab with a bold downward arrow."""
    w, h = 50, 34
    img = glossy(w, h, shapes.rrect(3, 1, 44, 28, 10), hexrgb("#47c45e"), outline_w=2, gloss=0.4)
    cv = Canvas(w, h)
    c = cv.ctx
    polygon_pts = [(19, 5), (31, 5), (31, 13), (37, 13), (25, 25), (13, 13), (19, 13)]
    c.move_to(*polygon_pts[0])
    for p in polygon_pts[1:]:
        c.line_to(*p)
    c.close_path()
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgb(0.15, 0.45, 0.2)
    c.set_line_width(3)
    c.stroke_preserve()
    c.set_source_rgb(1, 1, 1)
    c.fill()
    img.alpha_composite(cv.image())
    return img


def portal(frame, n, up):
    """A flat glowing whirl on the cell's edge: blue where pieces go in, orange where they come out."""
    w, h = 64, 24
    cv = Canvas(w, h)
    c = cv.ctx
    base = hexrgb("#ffa83a") if up else hexrgb("#45b8ff")
    t = frame / n
    c.save()
    c.translate(32, 12)
    c.scale(1.0, 0.32)
    g = cairo.RadialGradient(0, 0, 2, 0, 0, 30)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.95)
    g.add_color_stop_rgba(0.5, *base, 0.85)
    g.add_color_stop_rgba(1, *shade(base, -0.3), 0.0)
    c.arc(0, 0, 30, 0, 2 * math.pi)
    c.set_source(g)
    c.fill()
    c.set_line_width(3.5)
    for k in range(3):
        a0 = t * 2 * math.pi + k * 2 * math.pi / 3
        c.arc(0, 0, 22, a0, a0 + 1.2)
        c.set_source_rgba(1, 1, 1, 0.85)
        c.stroke()
    c.restore()
    # sparkles drifting in (down) or out (up)
    for k in range(3):
        ph = (t + k / 3.0) % 1.0
        y = 12 - 9 * ph if up else 3 + 9 * ph
        x = 18 + k * 14
        shapes.star(x, y, 6 * (1 - abs(ph - 0.5)))(c)
        c.set_source_rgba(1, 1, 1, 0.9)
        c.fill()
    return cv.image()


# ---------------------------------------------------------------- outline

def border_pieces():
    T = BORDER_T
    line_l = Image.new("RGBA", (T, CELL), tuple(int(v * 255) for v in BORDER) + (255,))
    line_s = Image.new("RGBA", (4, 4), tuple(int(v * 255) for v in BORDER) + (255,))
    # outer corner: quarter disc of radius T centred on the image's bottom-right corner
    cv = Canvas(T, T)
    c = cv.ctx
    c.move_to(T, T)
    c.arc(T, T, T, math.pi, 1.5 * math.pi)
    c.close_path()
    c.set_source_rgb(*BORDER)
    c.fill()
    corner_out = cv.image()
    # inner corner: 12 x 12 filled except a quarter disc of radius 8 at its top-left corner
    S = 12
    cv = Canvas(S, S)
    c = cv.ctx
    c.rectangle(0, 0, S, S)
    c.new_sub_path()
    c.move_to(0, 0)
    c.arc(0, 0, 8, 0, 0.5 * math.pi)
    c.close_path()
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    c.set_source_rgb(*BORDER)
    c.fill()
    corner_in = cv.image()
    return line_l, line_s, corner_out, corner_in


# ---------------------------------------------------------------- effects

def burst_frames(seed, colours, n=8, size=110, count=14, kinds=("shard", "dot", "star"), ring=True,
                 flash=True, spread=46, grav=0.0, sizes=(4, 9)):
    """A one-shot burst: a flash, an expanding ring and particles flying out and fading."""
    rng = random.Random(seed)
    parts = []
    for i in range(count):
        a = rng.uniform(0, 2 * math.pi)
        parts.append(dict(a=a, d=rng.uniform(0.55, 1.0) * spread, s=rng.uniform(*sizes),
                          k=kinds[i % len(kinds)], col=colours[i % len(colours)],
                          rot=rng.uniform(0, 6.28), spin=rng.uniform(-4, 4)))
    frames = []
    cx = cy = size / 2
    for f in range(n):
        t = (f + 1) / n
        e = 1 - (1 - t) ** 2.2
        cv = Canvas(size, size)
        c = cv.ctx
        if flash and t < 0.5:
            g = cairo.RadialGradient(cx, cy, 0, cx, cy, 30 * (0.6 + t))
            g.add_color_stop_rgba(0, 1, 1, 1, 0.95 * (1 - t * 2))
            g.add_color_stop_rgba(1, 1, 1, 1, 0)
            c.set_source(g)
            c.paint()
        if ring:
            c.arc(cx, cy, 10 + e * (spread - 4), 0, 2 * math.pi)
            c.set_source_rgba(1, 1, 1, 0.8 * (1 - t))
            c.set_line_width(2 + 5 * (1 - t))
            c.stroke()
        for p in parts:
            x = cx + math.cos(p["a"]) * p["d"] * e
            y = cy + math.sin(p["a"]) * p["d"] * e + grav * t * t * 30
            s = p["s"] * (1 - 0.5 * t)
            al = 1 - max(0, (t - 0.45) / 0.55)
            c.save()
            c.translate(x, y)
            c.rotate(p["rot"] + p["spin"] * t)
            if p["k"] == "shard":
                c.move_to(0, -s)
                c.line_to(s * 0.7, s * 0.4)
                c.line_to(-s * 0.6, s * 0.6)
                c.close_path()
            elif p["k"] == "dot":
                c.arc(0, 0, s * 0.6, 0, 2 * math.pi)
            elif p["k"] == "thread":
                c.move_to(-s, 0)
                c.curve_to(-s * 0.3, -s * 0.6, s * 0.3, s * 0.6, s, 0)
                c.set_line_width(1.5)
                c.set_source_rgba(*p["col"], al)
                c.stroke()
                c.restore()
                continue
            else:
                shapes.star(0, 0, s * 2)(c)
            c.set_source_rgba(*p["col"], al)
            c.fill_preserve()
            c.set_source_rgba(*shade(p["col"], -0.45), al * 0.8)
            c.set_line_width(1)
            c.stroke()
            c.restore()
        frames.append(cv.image())
    return frames


def clear_frames():
    cols = [(1, 1, 1), (1, 0.95, 0.6), (1, 0.85, 0.4), (0.85, 0.95, 1)]
    fr = burst_frames(3, cols, n=8, size=110, count=12, kinds=("star", "dot"), spread=44)
    return [glow(f, 3, (255, 240, 180), 0.5) for f in fr]


def selection_frames(n=8):
    frames = []
    for i in range(n):
        t = i / n
        p = 0.5 + 0.5 * math.cos(t * 2 * math.pi)
        cv = Canvas(80, 80)
        c = cv.ctx
        rounded_rect(c, 6 - p * 1.5, 6 - p * 1.5, 68 + p * 3, 68 + p * 3, 12)
        c.set_source_rgba(1, 1, 1, 0.95)
        c.set_line_width(3.5)
        c.stroke()
        rounded_rect(c, 9, 9, 62, 62, 10)
        c.set_source_rgba(1, 0.95, 0.6, 0.12 + 0.14 * p)
        c.fill()
        # four twinkles travelling round the frame
        for k in range(4):
            u = (t + k / 4) % 1.0
            per = u * 4
            side = int(per)
            f = per - side
            pos = [(6 + 68 * f, 6), (74, 6 + 68 * f), (74 - 68 * f, 74), (6, 74 - 68 * f)][side]
            shapes.star(pos[0], pos[1], 11)(c)
            c.set_source_rgb(1, 0.97, 0.7)
            c.fill()
        frames.append(glow(cv.image(), 3, (255, 230, 140), 0.9))
    return frames


def effect_line():
    """The travelling beam of a line power or a prop: its bright head points down."""
    w, h = 40, 150
    cv = Canvas(w, h)
    c = cv.ctx
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgba(0, 1, 1, 1, 0)
    g.add_color_stop_rgba(0.7, 0.75, 0.9, 1, 0.7)
    g.add_color_stop_rgba(1, 1, 1, 1, 1)
    c.move_to(20 - 4, 0)
    c.line_to(20 + 4, 0)
    c.line_to(20 + 13, h - 18)
    c.curve_to(20 + 13, h, 20 - 13, h, 20 - 13, h - 18)
    c.close_path()
    c.set_source(g)
    c.fill()
    c.move_to(20 - 1.5, 20)
    c.line_to(20 + 1.5, 20)
    c.line_to(20 + 5, h - 12)
    c.line_to(20 - 5, h - 12)
    c.close_path()
    c.set_source_rgba(1, 1, 1, 0.95)
    c.fill()
    shapes.star(20, h - 16, 22)(c)
    c.set_source_rgb(1, 1, 0.9)
    c.fill()
    return glow(cv.image(), 4, (150, 200, 255), 1.0)


def range_ring(size=240):
    cv = Canvas(size, size)
    c = cv.ctx
    cx = cy = size / 2
    for i in range(16):
        a = i * 2 * math.pi / 16
        c.move_to(cx + math.cos(a - 0.08) * size * 0.3, cy + math.sin(a - 0.08) * size * 0.3)
        c.line_to(cx + math.cos(a) * size * 0.48, cy + math.sin(a) * size * 0.48)
        c.line_to(cx + math.cos(a + 0.08) * size * 0.3, cy + math.sin(a + 0.08) * size * 0.3)
        c.close_path()
    c.set_source_rgba(1, 0.9, 0.45, 0.75)
    c.fill()
    c.arc(cx, cy, size * 0.33, 0, 2 * math.pi)
    c.set_source_rgba(1, 0.8, 0.3, 0.95)
    c.set_line_width(9)
    c.stroke()
    c.arc(cx, cy, size * 0.33, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.9)
    c.set_line_width(3)
    c.stroke()
    return glow(cv.image(), 6, (255, 200, 90), 0.8)


def range_burst(size=220):
    cv = Canvas(size, size)
    c = cv.ctx
    cx = cy = size / 2
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, size * 0.48)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(0.35, 1, 0.95, 0.6, 0.85)
    g.add_color_stop_rgba(0.75, 1, 0.6, 0.25, 0.35)
    g.add_color_stop_rgba(1, 1, 0.5, 0.2, 0)
    shapes.star(cx, cy, size * 0.95)(c)
    c.set_source(g)
    c.fill()
    star2 = Canvas(size, size)
    s = star2.ctx
    s.translate(cx, cy)
    s.rotate(math.pi / 5)
    s.translate(-cx, -cy)
    shapes.star(cx, cy, size * 0.7)(s)
    s.set_source(g)
    s.fill()
    img = cv.image()
    img.alpha_composite(star2.image())
    return img


def wheel(size, inner, seed):
    """A turning rainbow wheel for the board-wide colour effect."""
    cv = Canvas(size, size)
    c = cv.ctx
    cx = cy = size / 2
    cols = [hexrgb(h) for h in shapes.COLOUR_HEX]
    n = 24
    for i in range(n):
        a0 = i * 2 * math.pi / n
        a1 = a0 + 2 * math.pi / n * 0.55
        g = cairo.RadialGradient(cx, cy, size * inner, cx, cy, size * 0.5)
        col = cols[(i + seed) % 6]
        g.add_color_stop_rgba(0, *col, 0.0)
        g.add_color_stop_rgba(0.3, *col, 0.8)
        g.add_color_stop_rgba(1, *col, 0.0)
        c.move_to(cx + math.cos(a0) * size * inner, cy + math.sin(a0) * size * inner)
        c.arc(cx, cy, size * 0.5, a0, a1)
        c.arc_negative(cx, cy, size * inner, a1, a0)
        c.close_path()
        c.set_source(g)
        c.fill()
    c.arc(cx, cy, size * (inner + 0.08), 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.5)
    c.set_line_width(4)
    c.stroke()
    return cv.image()


def arrow():
    """A magic arrow that flies from a prop to its piece; it points down."""
    w, h = 34, 70
    cv = Canvas(w, h)
    c = cv.ctx
    c.move_to(17, 4)
    c.line_to(17, 48)
    c.set_source_rgb(0.75, 0.5, 0.25)
    c.set_line_width(4)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.stroke()
    for dy in (6, 14):
        c.move_to(17, dy + 8)
        c.line_to(8, dy)
        c.line_to(8, dy - 6)
        c.line_to(17, dy + 1)
        c.line_to(26, dy - 6)
        c.line_to(26, dy)
        c.close_path()
        c.set_source_rgb(1, 0.45, 0.55)
        c.fill()
    img = cv.image()
    head = glossy(w, h, lambda cc: (cc.move_to(17, 68), cc.line_to(5, 46), cc.line_to(29, 46), cc.close_path()),
                  hexrgb("#ffd23d"), outline_w=2, shadow=False)
    img.alpha_composite(head)
    return glow(img, 3, (255, 240, 170), 0.9)


def hit_frames():
    cols = [(1, 0.95, 0.5), (1, 1, 1), (1, 0.6, 0.7)]
    fr = burst_frames(21, cols, n=8, size=90, count=10, kinds=("star", "dot"), spread=34)
    return [glow(f, 2, (255, 240, 170), 0.6) for f in fr]


def digits_strip(cell_w, cell_h, size, fill, fill2, outline, outline_w, dy=0.0, tight=False):
    """Ten digits 0-9, each centred in a cell of cell_w x cell_h, in one row. `tight`: each digit
    cropped to its ink before it is fitted, so it fills the cell's height (small cells)."""
    strip = blank(cell_w * 10, cell_h)
    for d in range(10):
        t = text_image(str(d), size, fill=fill, fill2=fill2, outline=outline, outline_w=outline_w,
                       shadow=False, pad=2)
        if tight:
            t = t.crop(t.getbbox())
        if t.width > cell_w or t.height > cell_h:
            f = min(cell_w / t.width, cell_h / t.height)
            t = scaled(t, f)
        paste_center(strip, t, d * cell_w + cell_w / 2, cell_h / 2 + dy)
    return strip


def score_token():
    cv = Canvas(36, 36)
    c = cv.ctx
    g = cairo.RadialGradient(18, 18, 0, 18, 18, 17)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(0.4, 1, 0.95, 0.55, 0.9)
    g.add_color_stop_rgba(1, 1, 0.8, 0.3, 0)
    c.arc(18, 18, 17, 0, 2 * math.pi)
    c.set_source(g)
    c.fill()
    shapes.star(18, 18, 22)(c)
    c.set_source_rgb(1, 1, 0.92)
    c.fill()
    return cv.image()


def build():
    save_png(grid_cell(), "res/grid.png")
    save_png(road_tile(), "res/road.png")
    save_png(road_tile("entry"), "res/road_entry.png")
    save_png(road_tile("exit"), "res/road_exit.png")
    for n in (1, 2, 3):
        save_png(shell(n), "res/shell_%d.png" % n)
    save_png(shell_goal(), "res/shell_goal.png")
    for n in range(1, 8):
        save_png(block(n), "res/block_%d.png" % n)
    save_png(cobweb(), "res/cobweb.png")
    save_png(lock(), "res/item_lock.png")
    save_png(own_shell(), "res/item_shell.png")
    save_png(pitch(), "res/pitch.png")
    save_png(volcano(), "res/volcano.png")
    save_png(exit_sign(), "res/exit_sign.png")
    save_sheet([("spider%d.png" % (i + 1), spider(i)) for i in range(8)], "res/spider.plist")
    save_sheet([("trans_down_%d.png" % (i + 1), portal(i, 8, False)) for i in range(8)], "res/trans_down.plist")
    save_sheet([("trans_up_%d.png" % (i + 1), portal(i, 8, True)) for i in range(8)], "res/trans_up.plist")

    line_l, line_s, corner_out, corner_in = border_pieces()
    save_png(line_l, "res/map_border_line_l.png")
    save_png(line_s, "res/map_border_line_s.png")
    save_png(corner_out, "res/map_border_corner_out.png")
    save_png(corner_in, "res/map_border_corner_in.png")

    save_sheet([("grid_border_%d.png" % (i + 1), f) for i, f in enumerate(selection_frames())],
               "res/grid_border.plist")
    save_sheet([("clear_%d.png" % (i + 1), f) for i, f in enumerate(clear_frames())], "res/clear.plist")

    once = {}
    shell_cols = {1: hexrgb("#b5f0ff"), 2: hexrgb("#62cdee"), 3: hexrgb("#3a8ddb")}
    for n in (1, 2, 3):
        once["shell_clear_%d" % n] = burst_frames(100 + n, [shell_cols[n], (1, 1, 1)], kinds=("shard", "dot"))
    for n in range(1, 8):
        kind, col, _ = BLOCKS[n]
        base = hexrgb(col)
        once["block_clear_%d" % n] = burst_frames(200 + n, [base, shade(base, 0.4), shade(base, -0.2)],
                                                  kinds=("shard",), count=16, grav=0.6, sizes=(5, 11))
    once["pitch_clear"] = burst_frames(301, [hexrgb("#5b3a52"), hexrgb("#7b5270")], kinds=("dot",), count=14,
                                       grav=0.8, flash=False)
    once["cobweb_clear"] = burst_frames(302, [(1, 1, 1), (0.9, 0.9, 1)], kinds=("thread", "dot"), count=16,
                                        flash=False, sizes=(5, 10))
    once["spider_clear"] = burst_frames(303, [hexrgb("#9d6ad8"), (1, 1, 1), (1, 0.95, 0.6)],
                                        kinds=("star", "dot"), count=12)
    once["trap_clear"] = burst_frames(304, [hexrgb("#6d6a86"), hexrgb("#9a97b3")], kinds=("shard",), count=16,
                                      grav=0.6, sizes=(5, 11))
    for name, fr in once.items():
        save_sheet([("%s_%d.png" % (name, i + 1), f) for i, f in enumerate(fr)], "res/%s.plist" % name)

    save_png(effect_line(), "res/effect_line.png")
    save_png(range_ring(), "res/effect_range_1.png")
    save_png(range_burst(), "res/effect_range_2.png")
    save_png(wheel(420, 0.12, 0), "res/pair_effect_wheel_1.png")
    save_png(wheel(560, 0.2, 3), "res/pair_effect_wheel_2.png")
    save_png(arrow(), "res/arrow.png")
    save_sheet([("arrow_hit_%d.png" % (i + 1), f) for i, f in enumerate(hit_frames())], "res/arrow_hit.plist")
    # The score pop-ups' digits: drawn scaled up on the board, so each fills its 12 x 15 cell.
    save_png(digits_strip(12, 15, 40, (1, 1, 1), (1, 0.9, 0.5), (0.45, 0.2, 0.5), 5.5, tight=True),
             "res/num.png")
    save_png(score_token(), "res/lz.png")
