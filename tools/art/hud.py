"""The level screen: background, the board sheet (HUD frames, banners, notices) and the prop sheet."""
import math
import random

import cairo
from PIL import Image, ImageFilter

import board
import pieces
import shapes
from artlib import (Canvas, blank, drop_shadow, glossy, glow, hexrgb, opacity, panel, paste, paste_center,
                    rounded_rect, save_jpg, save_png, save_sheet, scaled, shade, text_image, tint, wrap)

PURPLE = (0.36, 0.16, 0.5)
DEEP = (0.25, 0.12, 0.38)


# ---------------------------------------------------------------- small pictures

def star_pic(size, lit):
    base = hexrgb("#ffcf3a") if lit else hexrgb("#d8d4e8")
    img = glossy(size, size, shapes.star(size / 2, size / 2, size * 0.86), base,
                 outline=(0.6, 0.35, 0.05) if lit else (0.45, 0.42, 0.58), outline_w=max(1.5, size * 0.06))
    if lit:
        img = glow(img, 2, (255, 240, 150), 0.5)
    return img


def sparkle(size=40):
    cv = Canvas(size, size)
    c = cv.ctx
    h = size / 2
    c.move_to(h, 0)
    c.curve_to(h + 3, h - 3, h + 3, h - 3, size, h)
    c.curve_to(h + 3, h + 3, h + 3, h + 3, h, size)
    c.curve_to(h - 3, h + 3, h - 3, h + 3, 0, h)
    c.curve_to(h - 3, h - 3, h - 3, h - 3, h, 0)
    c.close_path()
    c.set_source_rgb(1, 1, 0.88)
    c.fill()
    return glow(cv.image(), 3, (255, 230, 120), 1.0)


def banner_text(text, size, fill, fill2, outline, max_w=None):
    t = text_image(text, size, fill=fill, fill2=fill2, outline=outline, outline_w=size * 0.13, max_w=max_w)
    # a second, wider light outline gives the sticker look
    big = blank(t.width + 12, t.height + 12)
    paste_center(big, t, big.width / 2, big.height / 2)
    a = big.getchannel("A").filter(ImageFilter.MaxFilter(7))
    back = Image.new("RGBA", big.size, (255, 255, 255, 0))
    back.putalpha(a)
    out = blank(*big.size)
    out.alpha_composite(back)
    out.alpha_composite(big)
    return drop_shadow(out, 0, 4, 3, 0.35)


def countdown_pic(text, col):
    base = hexrgb(col)
    return banner_text(text, 150, shade(base, 0.5), shade(base, -0.15), shade(base, -0.6))


COMBO = [("Good!", "#5fd35a"), ("Great!", "#38b3ff"), ("Excellent!", "#ff9a24"), ("Amazing!", "#ff4f9e")]


def combo_pic(i):
    text, col = COMBO[i]
    base = hexrgb(col)
    t = banner_text(text, 76, shade(base, 0.55), shade(base, -0.1), shade(base, -0.6), max_w=520)
    return t


def bonus_banner():
    base = hexrgb("#ffb52e")
    t = banner_text("Bonus Time!", 84, (1, 0.98, 0.7), shade(base, -0.05), (0.62, 0.22, 0.1), max_w=540)
    return t


def notice(text, icon=None, w=440):
    """A rounded purple notice pill with white text (prop tips and purchase notes)."""
    lines = wrap(text, 26, w - 60)
    h = 34 + 32 * len(lines)
    img = panel(w, h, 22, (0.52, 0.3, 0.78), (0.38, 0.18, 0.6), (1, 1, 1), border_w=4)
    for i, line in enumerate(lines):
        t = text_image(line, 26, fill=(1, 1, 1), outline=DEEP, outline_w=3, shadow=False)
        paste_center(img, t, w / 2, 17 + 32 * i + 16)
    return img


def caption(text, size=30, fill=(1, 1, 1), outline=DEEP, max_w=None):
    return text_image(text, size, fill=fill, outline=outline, outline_w=size * 0.14, max_w=max_w)


def limit_icon(kind):
    """"move.png" and "time.png": the limit kind next to the counter."""
    w, h = 130, 44
    img = blank(w, h)
    if kind == "move":
        cv = Canvas(44, 44)
        c = cv.ctx
        for (x, y, a) in ((14, 30, -0.3), (28, 16, 0.3)):
            c.save()
            c.translate(x, y)
            c.rotate(a)
            c.scale(6, 9)
            c.arc(0, 0, 1, 0, 2 * math.pi)
            c.restore()
            c.set_source_rgb(1, 1, 1)
            c.fill()
            for k in range(3):
                c.arc(x - 5 + k * 5 + a * 6, y - 12, 2.1, 0, 2 * math.pi)
                c.set_source_rgb(1, 1, 1)
                c.fill()
        icon = drop_shadow(cv.image(), 1, 2, 1.5, 0.35)
        label = "Moves"
    else:
        icon = glossy(44, 44, shapes.circle(22, 23, 17), hexrgb("#ffffff"), outline=DEEP, outline_w=2.4,
                      gloss=0.2)
        cv = Canvas(44, 44)
        c = cv.ctx
        c.set_source_rgb(*DEEP)
        c.set_line_width(3)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.move_to(22, 23)
        c.line_to(22, 12)
        c.move_to(22, 23)
        c.line_to(30, 27)
        c.stroke()
        icon.alpha_composite(cv.image())
        label = "Time"
    paste(img, icon, 0, 0)
    t = caption(label, 26)
    paste(img, t, 44, (h - t.height) / 2)
    return img


def walk_home():
    img = blank(300, 60)
    paste(img, scaled(board.house(46), 0.9), -4, -4)
    t = caption("Lead them home!", 28, max_w=240)
    paste(img, t, 58, (60 - t.height) / 2)
    return img.crop(img.getbbox())


def target_done():
    img = glossy(44, 44, shapes.circle(22, 22, 18), hexrgb("#4fd060"), outline_w=2.4)
    cv = Canvas(44, 44)
    c = cv.ctx
    c.move_to(13, 23)
    c.line_to(20, 30)
    c.line_to(32, 15)
    c.set_line_width(5)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgb(1, 1, 1)
    c.stroke()
    img.alpha_composite(cv.image())
    return img


def rays(size=300, n=14, col=(1, 0.93, 0.6)):
    """Soft light rays (the glow behind banners and badges)."""
    cv = Canvas(size, size)
    c = cv.ctx
    cx = cy = size / 2
    for i in range(n):
        a = i * 2 * math.pi / n
        c.move_to(cx, cy)
        c.arc(cx, cy, size / 2, a - 0.11, a + 0.11)
        c.close_path()
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, size / 2)
    g.add_color_stop_rgba(0, *col, 0.95)
    g.add_color_stop_rgba(0.6, *col, 0.45)
    g.add_color_stop_rgba(1, *col, 0)
    c.set_source(g)
    c.fill()
    g2 = cairo.RadialGradient(cx, cy, 0, cx, cy, size * 0.3)
    g2.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    g2.add_color_stop_rgba(1, 1, 1, 1, 0)
    c.arc(cx, cy, size * 0.3, 0, 2 * math.pi)
    c.set_source(g2)
    c.fill()
    return cv.image().filter(ImageFilter.GaussianBlur(1.2))


def dot(size=16):
    cv = Canvas(size, size)
    c = cv.ctx
    g = cairo.RadialGradient(size / 2, size / 2, 0, size / 2, size / 2, size / 2)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    c.arc(size / 2, size / 2, size / 2, 0, 2 * math.pi)
    c.set_source(g)
    c.fill()
    return cv.image()


# ---------------------------------------------------------------- background

def level_background(w=640, h=1136, seed=4):
    rng = random.Random(seed)
    cv = Canvas(w, h)
    c = cv.ctx
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, 0.50, 0.78, 1.0)
    g.add_color_stop_rgb(0.45, 0.72, 0.86, 1.0)
    g.add_color_stop_rgb(0.75, 0.62, 0.88, 0.62)
    g.add_color_stop_rgb(1, 0.38, 0.72, 0.42)
    c.set_source(g)
    c.paint()
    # soft sun glow at the top left
    sg = cairo.RadialGradient(110, 120, 0, 110, 120, 420)
    sg.add_color_stop_rgba(0, 1, 1, 0.85, 0.75)
    sg.add_color_stop_rgba(1, 1, 1, 0.85, 0)
    c.set_source(sg)
    c.paint()
    # rolling hills
    for k, (y0, col) in enumerate(((820, (0.55, 0.84, 0.52)), (900, (0.45, 0.78, 0.45)), (990, (0.36, 0.7, 0.38)))):
        c.move_to(0, h)
        c.line_to(0, y0)
        x = 0
        while x < w:
            nx = x + rng.uniform(160, 260)
            c.curve_to(x + 60, y0 - rng.uniform(40, 90), nx - 60, y0 - rng.uniform(40, 90), nx, y0 + rng.uniform(-20, 20))
            x = nx
        c.line_to(w, h)
        c.close_path()
        c.set_source_rgb(*col)
        c.fill()
    img = cv.image()
    # bokeh circles
    bk = Canvas(w, h)
    b = bk.ctx
    for i in range(36):
        x, y, r = rng.uniform(0, w), rng.uniform(0, h * 0.8), rng.uniform(10, 46)
        b.arc(x, y, r, 0, 2 * math.pi)
        b.set_source_rgba(1, 1, 1, rng.uniform(0.05, 0.16))
        b.fill()
    img.alpha_composite(bk.image().filter(ImageFilter.GaussianBlur(3)))
    # clouds
    cl = Canvas(w, h)
    for (x, y, s) in ((470, 120, 1.2), (120, 300, 0.9), (520, 420, 0.7)):
        cloud_path(cl.ctx, x, y, s)
        cl.ctx.set_source_rgba(1, 1, 1, 0.85)
        cl.ctx.fill()
    img.alpha_composite(cl.image().filter(ImageFilter.GaussianBlur(1.5)))
    # flowers in the grass
    fl = Canvas(w, h)
    for i in range(40):
        x, y = rng.uniform(0, w), rng.uniform(900, h)
        col = hexrgb(rng.choice(["#ffffff", "#ffe066", "#ff8fb1", "#c5a3ff"]))
        shapes.flower(x, y, rng.uniform(10, 16))(fl.ctx)
        fl.ctx.set_source_rgb(*col)
        fl.ctx.fill()
    img.alpha_composite(fl.image())
    return img


def cloud_path(c, x, y, s):
    for (dx, dy, r) in ((-50, 10, 28), (-20, -8, 36), (20, -14, 40), (55, 6, 30), (0, 16, 30), (-35, 20, 22),
                        (35, 20, 24)):
        c.new_sub_path()
        c.arc(x + dx * s, y + dy * s, r * s, 0, 2 * math.pi)


# ---------------------------------------------------------------- HUD parts for the layout

def top_bar(w=640, h=150):
    img = blank(w, h)
    bar = panel(w + 40, h, 36, (0.62, 0.42, 0.92), (0.42, 0.24, 0.72), (1, 1, 1), border_w=5,
                inner=(0.8, 0.7, 1))
    img.alpha_composite(bar.crop((20, 0, 20 + w, h)), (0, 0))
    return img.crop((0, 0, w, h))


def bottom_bar(w=640, h=140):
    bar = panel(w + 40, h + 40, 36, (0.62, 0.42, 0.92), (0.42, 0.24, 0.72), (1, 1, 1), border_w=5,
                inner=(0.8, 0.7, 1), shadow=False)
    return bar.crop((20, 0, 20 + w, h))


def slot(w, h, r=18):
    return panel(w, h, r, (1, 0.98, 0.94), (0.93, 0.88, 0.98), (0.55, 0.38, 0.75), border_w=3.5)


def score_frame(w=300, h=34):
    return panel(w, h, h / 2, (0.3, 0.18, 0.45), (0.22, 0.12, 0.35), (1, 1, 1), border_w=3, gloss=False,
                 shadow=False)


def score_fill(w=292, h=26):
    cv = Canvas(w, h)
    c = cv.ctx
    rounded_rect(c, 0, 0, w, h, h / 2)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, 1.0, 0.92, 0.45)
    g.add_color_stop_rgb(0.5, 1.0, 0.72, 0.2)
    g.add_color_stop_rgb(1, 0.95, 0.5, 0.12)
    c.set_source(g)
    c.fill()
    rounded_rect(c, 4, 3, w - 8, h * 0.35, h * 0.17)
    c.set_source_rgba(1, 1, 1, 0.5)
    c.fill()
    return cv.image()


def round_button(size, col, icon):
    img = glossy(size, size, shapes.circle(size / 2, size / 2, size * 0.44), hexrgb(col),
                 outline=(1, 1, 1), outline_w=3.5)
    paste_center(img, icon, size / 2, size / 2)
    return img


def pause_icon(s=30):
    cv = Canvas(s, s)
    c = cv.ctx
    for x in (s * 0.22, s * 0.58):
        rounded_rect(c, x, s * 0.12, s * 0.22, s * 0.76, s * 0.08)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    return drop_shadow(cv.image(), 1, 1.5, 1, 0.4)


def plus_icon(s=30, col=(1, 1, 1)):
    cv = Canvas(s, s)
    c = cv.ctx
    rounded_rect(c, s * 0.4, s * 0.1, s * 0.2, s * 0.8, s * 0.1)
    rounded_rect(c, s * 0.1, s * 0.4, s * 0.8, s * 0.2, s * 0.1)
    c.set_source_rgb(*col)
    c.fill()
    return drop_shadow(cv.image(), 1, 1.5, 1, 0.4)


def add_badge():
    """"imgAdd": the green plus shown on a prop button when none is owned."""
    img = glossy(36, 36, shapes.circle(18, 18, 14.5), hexrgb("#43c460"), outline=(1, 1, 1), outline_w=2.6)
    paste_center(img, plus_icon(20), 18, 18)
    return img


def count_badge():
    return glossy(36, 36, shapes.circle(18, 18, 14.5), hexrgb("#ff5a6e"), outline=(1, 1, 1), outline_w=2.6)


def coin(size=32):
    img = glossy(size, size, shapes.circle(size / 2, size / 2, size * 0.42), hexrgb("#ffc93a"),
                 outline=(0.7, 0.42, 0.05), outline_w=2)
    cv = Canvas(size, size)
    c = cv.ctx
    c.arc(size / 2, size / 2, size * 0.28, 0, 2 * math.pi)
    c.set_source_rgba(0.75, 0.45, 0.05, 0.6)
    c.set_line_width(1.6)
    c.stroke()
    shapes.star(size / 2, size / 2, size * 0.36)(c)
    c.set_source_rgba(1, 0.95, 0.7, 0.9)
    c.fill()
    img.alpha_composite(cv.image())
    return img


def help_icon(s=32):
    return caption("?", 30, outline=(0.15, 0.35, 0.6))


# ---------------------------------------------------------------- props

def prop_icon(p, size=96):
    """Pictures of the six props (drawn at the medium size; the small one is scaled down)."""
    s = size
    img = blank(s, s)
    # a soft round plate behind every prop
    plate = glossy(s, s, shapes.circle(s / 2, s / 2, s * 0.45), hexrgb("#fff4d8"), outline=(0.85, 0.6, 0.3),
                   outline_w=3, gloss=0.3, shadow=True)
    img.alpha_composite(plate)
    if p == 1:      # line: a star piece with a double arrow
        piece = scaled(pieces.colour_piece(3), s / 100)
        paste_center(img, piece, s / 2, s / 2)
        ov = scaled(pieces.arrows_overlay(0.3), s / 80)
        paste_center(img, tint(ov, (0.2, 0.5, 0.95), 0.55), s / 2, s / 2)
    elif p == 2:    # range: a round bomb with a lit fuse
        bomb = glossy(s, s, shapes.circle(s * 0.47, s * 0.56, s * 0.27), hexrgb("#5a4e8a"), outline_w=2.5,
                      shadow=False)
        cv = Canvas(s, s)
        c = cv.ctx
        rounded_rect(c, s * 0.52, s * 0.2, s * 0.14, s * 0.12, 3)
        c.set_source_rgb(0.4, 0.36, 0.55)
        c.fill()
        c.move_to(s * 0.6, s * 0.22)
        c.curve_to(s * 0.66, s * 0.1, s * 0.74, s * 0.14, s * 0.76, s * 0.1)
        c.set_source_rgb(0.6, 0.45, 0.3)
        c.set_line_width(2.5)
        c.stroke()
        img.alpha_composite(cv.image())
        img.alpha_composite(bomb)
        paste_center(img, scaled(sparkle(40), s / 120), s * 0.77, s * 0.1)
    elif p == 3:    # colour: the rainbow sweet
        paste_center(img, scaled(pieces.colour_bomb(), s / 90), s / 2, s / 2)
    elif p == 4:    # swap: two pieces and two round arrows
        a = scaled(pieces.colour_piece(1), s / 150)
        b = scaled(pieces.colour_piece(5), s / 150)
        paste_center(img, a, s * 0.33, s * 0.62)
        paste_center(img, b, s * 0.67, s * 0.38)
        cv = Canvas(s, s)
        c = cv.ctx
        c.set_line_width(s * 0.06)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.set_source_rgb(0.25, 0.6, 0.95)
        c.arc(s / 2, s / 2, s * 0.3, math.pi * 1.05, math.pi * 1.45)
        c.stroke()
        c.arc(s / 2, s / 2, s * 0.3, math.pi * 0.05, math.pi * 0.45)
        c.stroke()
        for ang, d in ((math.pi * 1.45, 1), (math.pi * 0.45, 1)):
            x, y = s / 2 + s * 0.3 * math.cos(ang), s / 2 + s * 0.3 * math.sin(ang)
            tx, ty = -math.sin(ang), math.cos(ang)
            c.move_to(x + tx * s * 0.08, y + ty * s * 0.08)
            c.line_to(x - ty * s * 0.07, y + tx * s * 0.07)
            c.line_to(x + ty * s * 0.07, y - tx * s * 0.07)
            c.close_path()
            c.fill()
        img.alpha_composite(drop_shadow(cv.image(), 1, 1.5, 1, 0.3))
    elif p == 5:    # clear: a friendly mallet
        cv = Canvas(s, s)
        c = cv.ctx
        c.translate(s / 2, s / 2)
        c.rotate(-0.7)
        rounded_rect(c, -s * 0.05, -s * 0.05, s * 0.1, s * 0.42, s * 0.04)
        c.set_source_rgb(0.8, 0.55, 0.3)
        c.fill_preserve()
        c.set_source_rgb(0.5, 0.3, 0.15)
        c.set_line_width(2)
        c.stroke()
        img.alpha_composite(cv.image())
        head = glossy(s, s, lambda cc: (cc.save(), cc.translate(s / 2, s / 2), cc.rotate(-0.7),
                                        rounded_rect(cc, -s * 0.26, -s * 0.24, s * 0.52, s * 0.24, s * 0.08),
                                        cc.restore()), hexrgb("#ff6b6b"), outline_w=2.5, shadow=False)
        img.alpha_composite(head)
    elif p == 6:    # shuffle: three pieces in a circle of arrows
        for k, (x, y) in enumerate(((0.5, 0.3), (0.3, 0.64), (0.7, 0.64))):
            paste_center(img, scaled(pieces.colour_piece((2, 4, 6)[k]), s / 170), s * x, s * y)
        cv = Canvas(s, s)
        c = cv.ctx
        c.set_line_width(s * 0.045)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.set_source_rgb(0.95, 0.45, 0.55)
        for k in range(3):
            a0 = k * 2 * math.pi / 3 + 0.5
            c.arc(s / 2, s * 0.52, s * 0.36, a0, a0 + 1.2)
            c.stroke()
            ang = a0 + 1.2
            x, y = s / 2 + s * 0.36 * math.cos(ang), s * 0.52 + s * 0.36 * math.sin(ang)
            tx, ty = -math.sin(ang), math.cos(ang)
            c.move_to(x + tx * s * 0.07, y + ty * s * 0.07)
            c.line_to(x - ty * s * 0.06, y + tx * s * 0.06)
            c.line_to(x + ty * s * 0.06, y - tx * s * 0.06)
            c.close_path()
            c.fill()
        img.alpha_composite(cv.image())
    return img


PROP_NAMES = ["Line Maker", "Bomb Maker", "Rainbow Maker", "Free Swap", "Mallet", "Shuffle"]


def build():
    save_jpg(level_background(), "UItex/board/BeiJing.jpg", quality=84)
    save_png(target_done(), "UItex/board/target_done.png")
    save_png(rays(300), "UItex/board/guangdi.png")
    save_png(dot(16), "UItex/board/dian.png")
    save_png(board.digits_strip(19, 33, 30, (1, 1, 1), (1, 0.92, 0.55), DEEP, 3.2), "num/mubiaofenshu.png")
    save_png(rays(110, 10, (1, 0.95, 0.55)), "UItex/common/checkPointShining.png")

    frames = [
        ("move.png", limit_icon("move")),
        ("time.png", limit_icon("time")),
        ("star1.png", star_pic(40, False)),
        ("star2.png", star_pic(40, True)),
        ("CountTime3.png", countdown_pic("3", "#ff5a6e")),
        ("CountTime2.png", countdown_pic("2", "#ffa51f")),
        ("CountTime1.png", countdown_pic("1", "#3aa6ff")),
        ("CountTime0.png", banner_text("Go!", 140, (0.8, 1, 0.7), (0.3, 0.8, 0.3), (0.1, 0.4, 0.12))),
        ("bonustime.png", bonus_banner()),
        ("xingxing.png", sparkle(40)),
        ("tip.png", notice("This prop can be used three times in a level.")),
        ("propTip1.png", notice("Tap two pieces to swap them.")),
        ("propTip2.png", notice("Tap a piece to smash it.")),
        ("buyPropSuccess.png", notice("Bought 5! Tap again to use.")),
        ("walkhome.png", walk_home()),
        # pieces for the layout "BoardView"
        ("hud_topbar.png", top_bar()),
        ("hud_bottombar.png", bottom_bar()),
        ("hud_slot_level.png", slot(120, 96)),
        ("hud_slot_limit.png", slot(150, 96)),
        ("hud_slot_target.png", slot(96, 96)),
        ("hud_panel_score.png", slot(330, 100)),
        ("hud_score_frame.png", score_frame()),
        ("hud_score_fill.png", score_fill()),
        ("hud_btn_pause.png", round_button(72, "#ff8a3d", pause_icon())),
        ("hud_btn_help.png", round_button(72, "#3aa6ff", help_icon())),
        ("hud_prop_button.png", slot(110, 110, 26)),
        ("hud_prop_add.png", add_badge()),
        ("hud_count_badge.png", count_badge()),
        ("hud_coin.png", coin(30)),
        ("hud_label_level.png", caption("Level", 24)),
        ("hud_label_score.png", caption("Score", 24)),
        ("hud_label_target.png", caption("Target", 24)),
        ("hud_label_moves.png", caption("Moves", 24)),
    ]
    for i in range(4):
        frames.append(("label_combo_%d.png" % (i + 1), combo_pic(i)))
    save_sheet(frames, "UItex/board/board.plist", max_w=1024)

    props = []
    for p in range(1, 7):
        big = prop_icon(p, 96)
        props.append(("item_%d_m.png" % p, big))
        props.append(("item_%d.png" % p, scaled(big, 64 / 96)))
    save_sheet(props, "UItex/prop/prop.plist", max_w=512)
