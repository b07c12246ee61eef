"""Board pieces: the six colours, drop-out pieces, trap, walker, colour bomb, power overlays,
countdown badges and the animated frame lists of powered and drop-out pieces."""
import math

import cairo

import shapes
from artlib import (Canvas, blank, drop_shadow, glossy, glow, hexrgb, opacity, paste_center,
                    rotated, save_png, save_sheet, scaled, shade, set_font, text_image)

CELL = 70


def colour_piece(k, size=56):
    """Piece of colour k (1..6) in a 70 x 70 picture."""
    base = hexrgb(shapes.COLOUR_HEX[k - 1])
    shape = shapes.COLOUR_SHAPES[k - 1](35, 34, size)
    img = glossy(CELL, CELL, shape, base, outline_w=2.6)
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    if k == 2:      # flower: a cream centre
        g = cairo.RadialGradient(33, 31, 0, 35, 34, 10)
        g.add_color_stop_rgb(0, 1, 1, 0.9)
        g.add_color_stop_rgb(1, 1, 0.85, 0.45)
        c.arc(35, 34, 9, 0, 2 * math.pi)
        c.set_source(g)
        c.fill_preserve()
        c.set_source_rgba(*shade(base, -0.45), 1)
        c.set_line_width(1.6)
        c.stroke()
    elif k == 4:    # leaf: a vein
        c.save()
        c.translate(35, 34)
        c.rotate(math.radians(-35))
        c.move_to(0, -size * 0.42)
        c.curve_to(size * 0.04, -size * 0.1, size * 0.03, size * 0.2, 0, size * 0.46)
        c.set_source_rgba(*shade(base, -0.45), 0.8)
        c.set_line_width(2.2)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.stroke()
        for t in (-0.2, 0.05, 0.28):
            for sgn in (-1, 1):
                c.move_to(0.02 * size, t * size)
                c.line_to(sgn * size * 0.17, (t - 0.13) * size)
        c.set_line_width(1.5)
        c.stroke()
        c.restore()
    elif k == 6:    # moon: two tiny stars in its hollow
        for (x, y, r) in ((50, 22, 4.5), (55, 36, 3)):
            shapes.star(x, y, r * 2)(c)
            c.set_source_rgb(1, 0.97, 0.75)
            c.fill()
    img.alpha_composite(cv.image())
    return img


def acorn():
    base = hexrgb("#c07a3c")
    body = glossy(CELL, CELL, shapes.ellipse(35, 41, 19, 21), base, outline_w=2.4, shadow=False)
    cap = glossy(CELL, CELL, shapes.ellipse(35, 25, 24, 12), hexrgb("#7a4a26"), outline_w=2.4,
                 shadow=False, gloss=0.35)
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    # cross-hatch on the cap
    c.save()
    shapes.ellipse(35, 25, 22, 10)(c)
    c.clip()
    c.set_source_rgba(0.35, 0.2, 0.1, 0.45)
    c.set_line_width(1.2)
    for i in range(-6, 7):
        c.move_to(35 + i * 6 - 12, 13)
        c.line_to(35 + i * 6 + 12, 37)
        c.move_to(35 + i * 6 + 12, 13)
        c.line_to(35 + i * 6 - 12, 37)
    c.stroke()
    c.restore()
    stem = Canvas(CELL, CELL)
    s = stem.ctx
    s.move_to(35, 15)
    s.curve_to(36, 9, 40, 6, 44, 6)
    s.set_line_width(4)
    s.set_line_cap(cairo.LINE_CAP_ROUND)
    s.set_source_rgb(0.36, 0.22, 0.12)
    s.stroke()
    img = blank(CELL, CELL)
    img.alpha_composite(body)
    img.alpha_composite(stem.image())
    img.alpha_composite(cap)
    img.alpha_composite(cv.image())
    return drop_shadow(img, 1.5, 2.5, 2, 0.35)


def honey_pot():
    base = hexrgb("#f3b23a")
    body = glossy(CELL, CELL, shapes.ellipse(35, 40, 23, 21), base, outline_w=2.4, shadow=False)
    rim = glossy(CELL, CELL, shapes.rrect(17, 14, 36, 11, 5), hexrgb("#d9862a"), outline_w=2.2,
                 shadow=False, gloss=0.3)
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    # honey dripping over the rim
    c.move_to(20, 23)
    for x, d in ((24, 9), (30, 4), (36, 12), (42, 5), (48, 8)):
        c.curve_to(x - 2, 23 + d, x + 2, 23 + d, x + 2, 23)
    c.line_to(50, 23)
    c.line_to(20, 23)
    c.close_path()
    c.set_source_rgb(1.0, 0.78, 0.2)
    c.fill_preserve()
    c.set_source_rgba(0.6, 0.35, 0.05, 0.9)
    c.set_line_width(1.4)
    c.stroke()
    # a label band with a little heart
    set_font(c, 13)
    shapes.heart(35, 44, 14)(c)
    c.set_source_rgb(1, 0.95, 0.85)
    c.fill()
    img = blank(CELL, CELL)
    img.alpha_composite(body)
    img.alpha_composite(rim)
    img.alpha_composite(cv.image())
    return drop_shadow(img, 1.5, 2.5, 2, 0.35)


def trap():
    """A grumpy thorn ball: dark, spiky, clearly not a colour piece."""
    base = hexrgb("#6d6a86")
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    shapes.star(35, 33, 64)(c)
    c.new_path()
    pts = []
    n = 11
    for i in range(n * 2):
        r = 30 if i % 2 == 0 else 21
        a = -math.pi / 2 + i * math.pi / n
        pts.append((35 + r * math.cos(a), 35 + r * math.sin(a)))

    def spikes(cc):
        cc.move_to(*pts[0])
        for p in pts[1:]:
            cc.line_to(*p)
        cc.close_path()
    img = glossy(CELL, CELL, spikes, base, outline_w=2.4, gloss=0.35, shadow=False)
    face = Canvas(CELL, CELL)
    f = face.ctx
    for ex in (27, 43):
        f.arc(ex, 34, 4.2, 0, 2 * math.pi)
        f.set_source_rgb(1, 1, 1)
        f.fill()
        f.arc(ex + 0.8, 35, 2.2, 0, 2 * math.pi)
        f.set_source_rgb(0.12, 0.1, 0.18)
        f.fill()
    # frowning brows
    f.set_line_width(2.4)
    f.set_line_cap(cairo.LINE_CAP_ROUND)
    f.set_source_rgb(0.15, 0.12, 0.22)
    f.move_to(22, 27)
    f.line_to(31, 30)
    f.move_to(48, 27)
    f.line_to(39, 30)
    f.stroke()
    f.move_to(29, 45)
    f.curve_to(32, 42, 38, 42, 41, 45)
    f.stroke()
    img.alpha_composite(face.image())
    return drop_shadow(img, 1.5, 2.5, 2, 0.4)


def chick(frame=0, size=CELL):
    """The walker: a round yellow chick (frame shifts its feet a little)."""
    base = hexrgb("#ffd84a")
    img = blank(CELL, CELL)
    feet = Canvas(CELL, CELL)
    f = feet.ctx
    f.set_source_rgb(1.0, 0.55, 0.15)
    f.set_line_width(3.2)
    f.set_line_cap(cairo.LINE_CAP_ROUND)
    off = (frame % 2) * 3
    f.move_to(29, 55)
    f.line_to(27 - off, 62)
    f.move_to(41, 55)
    f.line_to(43 + off, 62)
    f.stroke()
    img.alpha_composite(feet.image())
    img.alpha_composite(glossy(CELL, CELL, shapes.circle(35, 36, 22), base, outline_w=2.4, shadow=False))
    cv = Canvas(CELL, CELL)
    c = cv.ctx
    # tuft
    c.move_to(33, 15)
    c.curve_to(30, 8, 36, 7, 35, 14)
    c.curve_to(38, 8, 43, 10, 37, 15)
    c.set_source_rgb(*shade(base, -0.1))
    c.fill()
    # wing
    c.save()
    c.translate(49, 41)
    c.rotate(0.5)
    c.scale(7, 10)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.restore()
    c.set_source_rgb(*shade(base, -0.18))
    c.fill()
    for ex in (28, 40):
        c.arc(ex, 31, 3.6, 0, 2 * math.pi)
        c.set_source_rgb(0.16, 0.1, 0.1)
        c.fill()
        c.arc(ex - 1.1, 29.8, 1.2, 0, 2 * math.pi)
        c.set_source_rgb(1, 1, 1)
        c.fill()
    c.move_to(30, 37)
    c.line_to(38, 37)
    c.line_to(34, 43)
    c.close_path()
    c.set_source_rgb(1.0, 0.55, 0.15)
    c.fill()
    for bx in (23, 45):
        c.arc(bx, 39, 3.5, 0, 2 * math.pi)
        c.set_source_rgba(1, 0.45, 0.45, 0.45)
        c.fill()
    img.alpha_composite(cv.image())
    return drop_shadow(img, 1.5, 2.5, 2, 0.35)


def colour_bomb(size=CELL):
    """A rainbow sweet with swirls: it turns on the board, so it is round and busy."""
    cv = Canvas(size, size)
    c = cv.ctx
    cx = cy = size / 2
    R = size * 0.42
    cols = [hexrgb(h) for h in shapes.COLOUR_HEX]
    for i in range(12):
        a0 = i * math.pi / 6
        c.move_to(cx, cy)
        c.arc(cx, cy, R, a0, a0 + math.pi / 6 + 0.02)
        c.close_path()
        c.set_source_rgb(*cols[i % 6])
        c.fill()
    # a swirl of white ribbons
    c.save()
    c.arc(cx, cy, R, 0, 2 * math.pi)
    c.clip()
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(3):
        c.save()
        c.translate(cx, cy)
        c.rotate(i * 2 * math.pi / 3)
        c.move_to(0, 0)
        c.curve_to(R * 0.5, -R * 0.2, R * 0.7, R * 0.5, R * 0.2, R * 1.0)
        c.restore()
    c.set_source_rgba(1, 1, 1, 0.75)
    c.set_line_width(size * 0.06)
    c.stroke()
    g = cairo.RadialGradient(cx - R * 0.35, cy - R * 0.4, 0, cx, cy, R)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.65)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.1)
    g.add_color_stop_rgba(1, 0.2, 0, 0.3, 0.35)
    c.set_source(g)
    c.paint()
    c.restore()
    c.arc(cx, cy, R, 0, 2 * math.pi)
    c.set_source_rgb(0.35, 0.18, 0.45)
    c.set_line_width(2.6)
    c.stroke()
    c.arc(cx, cy, R * 0.22, 0, 2 * math.pi)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    img = cv.image()
    return glow(img, 3, (255, 255, 255), 0.6)


def limit_badge(text):
    """"+5" / "+10" over a piece: a green pill with a clock tick."""
    t = text_image(text, 22, fill=(1, 1, 1), outline=(0.1, 0.45, 0.15), outline_w=3.5)
    w = max(44, t.width + 8)
    pill = glossy(w + 6, 34, shapes.rrect(3, 3, w, 27, 13), hexrgb("#43c460"), outline_w=2, shadow=True,
                  gloss=0.45)
    paste_center(pill, t, pill.width / 2, 17)
    return pill


def dietime_badge(n):
    """Countdown badge: a red bomb-round with a white digit, 30 x 30."""
    img = glossy(30, 30, shapes.circle(15, 15, 12.5), hexrgb("#ff5a4a"), outline=(0.45, 0.05, 0.08),
                 outline_w=2, shadow=False, gloss=0.4)
    t = text_image(str(n), 19, fill=(1, 1, 1), outline=(0.45, 0.05, 0.08), outline_w=2.2, shadow=False)
    paste_center(img, t, 15, 15.5)
    return img


def dietime_bg():
    """A dashed fuse ring that frames the countdown badge (transparent in the middle)."""
    cv = Canvas(34, 34)
    c = cv.ctx
    c.set_line_width(2.4)
    c.set_dash([3.2, 2.4])
    c.arc(17, 17, 15.2, 0, 2 * math.pi)
    c.set_source_rgb(1, 0.92, 0.4)
    c.stroke()
    c.set_dash([])
    # a little spark at the top
    shapes.star(27, 6, 10)(c)
    c.set_source_rgb(1, 0.95, 0.6)
    c.fill()
    return cv.image()


# ---------------------------------------------------------------- animated lists

def shine_frames(piece, n=8):
    """A powered piece: a light sweep runs across it and it swells a little."""
    frames = []
    a = piece.getchannel("A")
    for i in range(n):
        t = i / (n - 1)
        s = 1.0 + 0.06 * math.sin(t * math.pi)
        p = scaled(piece, s)
        img = blank(CELL, CELL)
        paste_center(img, p, 35, 35)
        cv = Canvas(CELL, CELL)
        c = cv.ctx
        x = -30 + t * 130
        g = cairo.LinearGradient(x - 14, 0, x + 14, 0)
        g.add_color_stop_rgba(0, 1, 1, 1, 0)
        g.add_color_stop_rgba(0.5, 1, 1, 1, 0.7)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        c.save()
        c.translate(35, 35)
        c.rotate(0.5)
        c.translate(-35, -35)
        c.rectangle(-40, -40, 150, 150)
        c.set_source(g)
        c.fill()
        c.restore()
        sweep = cv.image()
        mask = img.getchannel("A").point(lambda v: 255 if v > 200 else int(v * 0.6))
        from PIL import ImageChops
        sweep.putalpha(ImageChops.multiply(sweep.getchannel("A"), mask))
        img.alpha_composite(sweep)
        frames.append(img)
    return frames


def wobble_frames(piece, n=6, amp=9):
    frames = []
    for i in range(n):
        ang = amp * math.sin(i / n * 2 * math.pi)
        frames.append(rotated(piece, ang))
    return frames


def hop_frames(piece, n=6):
    frames = []
    for i in range(n):
        t = i / n
        dy = -6 * math.sin(t * math.pi)
        sq = 1 + 0.08 * math.cos(t * 2 * math.pi)
        p = piece.resize((int(70 * (2 - sq)), int(70 * sq)))
        img = blank(CELL, CELL)
        img.alpha_composite(p, (int(35 - p.width / 2), int(70 - p.height + dy)))
        frames.append(img)
    return frames


def arrows_overlay(t, vertical=False, both=False):
    """Line power: two glowing arrow heads pulsing outward along the line."""
    size = 70
    cv = Canvas(size, size)
    c = cv.ctx
    dirs = [(1, 0), (-1, 0)] if not vertical else [(0, 1), (0, -1)]
    if both:
        dirs = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    pulse = 0.5 + 0.5 * math.sin(t * 2 * math.pi)
    # a bright stripe through the piece
    for (dx, dy) in dirs[:2] if not both else dirs:
        pass
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    stripes = [(1, 0)] if not vertical else [(0, 1)]
    if both:
        stripes = [(1, 0), (0, 1)]
    for (sx, sy) in stripes:
        c.move_to(35 - sx * 24, 35 - sy * 24)
        c.line_to(35 + sx * 24, 35 + sy * 24)
        c.set_source_rgba(1, 1, 1, 0.35 + 0.3 * pulse)
        c.set_line_width(9)
        c.stroke()
        c.move_to(35 - sx * 24, 35 - sy * 24)
        c.line_to(35 + sx * 24, 35 + sy * 24)
        c.set_source_rgba(1, 1, 1, 0.9)
        c.set_line_width(3)
        c.stroke()
    for (dx, dy) in dirs:
        off = 22 + 5 * t
        px, py = 35 + dx * off, 35 + dy * off
        ox, oy = -dy, dx
        c.move_to(px + dx * 9, py + dy * 9)
        c.line_to(px + ox * 7, py + oy * 7)
        c.line_to(px - ox * 7, py - oy * 7)
        c.close_path()
        c.set_source_rgba(1, 1, 1, 1 - 0.5 * t)
        c.fill_preserve()
        c.set_source_rgba(0.3, 0.2, 0.5, 0.8 * (1 - 0.5 * t))
        c.set_line_width(1.5)
        c.stroke()
    return glow(cv.image(), 2.5, (255, 250, 200), 0.8)


def ring_overlay(t, big=False):
    """Range power: a golden ring of sparks pulsing around the piece."""
    size = 70
    cv = Canvas(size, size)
    c = cv.ctx
    R = (26 if not big else 29) + 3 * math.sin(t * 2 * math.pi)
    c.arc(35, 35, R, 0, 2 * math.pi)
    c.set_source_rgba(1, 0.85, 0.3, 0.9)
    c.set_line_width(3 if not big else 4.5)
    c.stroke()
    if big:
        c.arc(35, 35, R - 6, 0, 2 * math.pi)
        c.set_source_rgba(1, 0.6, 0.2, 0.8)
        c.set_line_width(2)
        c.stroke()
    n = 6 if not big else 8
    for i in range(n):
        a = t * 2 * math.pi / n + i * 2 * math.pi / n
        x, y = 35 + R * math.cos(a), 35 + R * math.sin(a)
        shapes.star(x, y, 11 if not big else 13)(c)
        c.set_source_rgb(1, 1, 0.8)
        c.fill()
    return glow(cv.image(), 2.5, (255, 200, 80), 0.8)


def question_overlay(t):
    """Random power: a little '?' bubble bobbing over the corner, with a sparkle orbit."""
    cv = Canvas(70, 70)
    c = cv.ctx
    for i in range(3):
        a = t * 2 * math.pi + i * 2 * math.pi / 3
        x, y = 35 + 25 * math.cos(a), 35 + 25 * math.sin(a)
        shapes.star(x, y, 9)(c)
        c.set_source_rgb(1, 1, 0.85)
        c.fill()
    img = cv.image()
    bub = glossy(26, 26, shapes.circle(13, 13, 10.5), hexrgb("#ffffff"), outline=(0.45, 0.3, 0.6),
                 outline_w=1.8, shadow=False, gloss=0.2)
    q = text_image("?", 17, fill=(0.55, 0.3, 0.85), outline=None, shadow=False)
    paste_center(bub, q, 13, 13.5)
    paste_center(img, bub, 54, 16 + 2 * math.sin(t * 2 * math.pi))
    return glow(img, 2, (255, 255, 255), 0.6)


def rainbow_overlay(t):
    """Colour-changing power: a thin rainbow ring turning around the piece."""
    cv = Canvas(70, 70)
    c = cv.ctx
    cols = [hexrgb(h) for h in shapes.COLOUR_HEX]
    for i in range(24):
        a0 = t * 2 * math.pi / 6 + i * math.pi / 12
        c.arc(35, 35, 29, a0, a0 + math.pi / 12 + 0.03)
        c.set_source_rgba(*cols[i % 6], 0.95)
        c.set_line_width(3.5)
        c.stroke()
    return glow(cv.image(), 2, (255, 255, 255), 0.5)


def build():
    colour = {k: colour_piece(k) for k in range(1, 7)}
    for k, img in colour.items():
        save_png(img, "res/item_%d.png" % k)
    drop7, drop8, tr, walker = acorn(), honey_pot(), trap(), chick()
    save_png(drop7, "res/item_7.png")
    save_png(drop8, "res/item_8.png")
    save_png(tr, "res/item_9.png")
    save_png(walker, "res/item_10.png")
    save_png(colour_bomb(), "res/item_color.png")
    save_png(limit_badge("+5"), "res/buff_7.png")
    save_png(limit_badge("+10"), "res/buff_8.png")
    for n in range(10):
        save_png(dietime_badge(n), "res/buff_dietime_%d.png" % n)
    save_png(dietime_bg(), "res/buff_dietime_bg.png")

    for k in range(1, 7):
        fr = shine_frames(colour[k])
        save_sheet([("itemEffect_%d_%d.png" % (k, i + 1), f) for i, f in enumerate(fr)],
                   "res/itemEffect_%d.plist" % k)
    save_sheet([("itemEffect_7_%d.png" % (i + 1), f) for i, f in enumerate(wobble_frames(drop7))],
               "res/itemEffect_7.plist")
    save_sheet([("itemEffect_8_%d.png" % (i + 1), f) for i, f in enumerate(hop_frames(drop8))],
               "res/itemEffect_8.plist")

    n = 8
    overlays = {
        1: [arrows_overlay(i / n) for i in range(n)],
        2: [arrows_overlay(i / n, vertical=True) for i in range(n)],
        3: [ring_overlay(i / n, big=True) for i in range(n)],
        4: [ring_overlay(i / n) for i in range(n)],
        6: [arrows_overlay(i / n, both=True) for i in range(n)],
        11: [question_overlay(i / n) for i in range(n)],
        12: [rainbow_overlay(i / n) for i in range(n)],
    }
    for p, fr in overlays.items():
        save_sheet([("buffeffect_%d_%d.png" % (p, i + 1), f) for i, f in enumerate(fr)],
                   "res/buffeffect_%d.plist" % p)
    return colour
