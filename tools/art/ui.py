"""Windows: panels, title ribbons, buttons and captions, switch knobs, help pages, the start-window
decoration, the about lines and the map HUD boxes. The UI kit goes into UItex/common/."""
import math

import cairo

import board
import hud
import pieces
import shapes
import worldmap
from artlib import (Canvas, blank, drop_shadow, glossy, hexrgb, panel, paste, paste_center, rounded_rect,
                    save_dict_plist, save_png, scaled, shade, text_block, text_image, wrap)

INK = (0.36, 0.16, 0.5)
BTN = {"green": "#48c75c", "orange": "#ffa12e", "blue": "#3aa6ff", "red": "#ff5a6e", "purple": "#a968ff"}


def window_panel(w, h):
    """The big window frame: cream body, warm border, a lighter inner card."""
    img = panel(w, h, 40, (1, 0.97, 0.9), (1, 0.9, 0.78), (1, 0.68, 0.35), border_w=8, inner=(1, 1, 1))
    inner = panel(w - 60, h - 150, 26, (1, 1, 1), (0.97, 0.94, 1), (0.92, 0.82, 0.7), border_w=3,
                  shadow=False, gloss=False)
    paste(img, inner, 30, 100)
    return img


def ribbon(text, w=420):
    h = 86
    img = blank(w, h)
    cv = Canvas(w, h)
    c = cv.ctx
    for sx in (-1, 1):
        x0 = w / 2 + sx * (w / 2 - 4)
        x1 = w / 2 + sx * (w / 2 - 60)
        c.move_to(x0, 30)
        c.line_to(x1, 30)
        c.line_to(x1, 76)
        c.line_to(x0, 76)
        c.line_to(x0 - sx * 18, 53)
        c.close_path()
        c.set_source_rgb(0.85, 0.28, 0.42)
        c.fill()
    img.alpha_composite(drop_shadow(cv.image(), 0, 3, 2, 0.3))
    band = panel(w - 80, 66, 20, (1, 0.5, 0.6), (0.92, 0.3, 0.45), (1, 1, 1), border_w=4)
    paste(img, band, 40, 4)
    t = text_image(text, 40, fill=(1, 1, 1), outline=(0.55, 0.1, 0.25), outline_w=5, max_w=w - 110)
    paste_center(img, t, w / 2, 36)
    return img


def close_button(size=76):
    img = glossy(size, size, shapes.circle(size / 2, size / 2, size * 0.42), hexrgb(BTN["red"]),
                 outline=(1, 1, 1), outline_w=4)
    cv = Canvas(size, size)
    c = cv.ctx
    d = size * 0.15
    c.move_to(size / 2 - d, size / 2 - d)
    c.line_to(size / 2 + d, size / 2 + d)
    c.move_to(size / 2 + d, size / 2 - d)
    c.line_to(size / 2 - d, size / 2 + d)
    c.set_line_width(size * 0.1)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_source_rgb(1, 1, 1)
    c.stroke()
    img.alpha_composite(cv.image())
    return img


def caption(text, size=40, col="#48c75c"):
    return text_image(text, size, fill=(1, 1, 1), outline=shade(hexrgb(col), -0.55), outline_w=size * 0.13)


def knob(on, kind):
    """Switch knobs: 60 x 56, a note (music), a speaker (effects), a moving ball (motion) or a
    large A (text) on green (on) or grey (off)."""
    w, h = 60, 56
    col = hexrgb("#48c75c") if on else hexrgb("#b8b4c8")
    img = glossy(w, h, shapes.circle(w / 2, h / 2, 24), col, outline=(1, 1, 1), outline_w=3.5)
    cv = Canvas(w, h)
    c = cv.ctx
    c.set_source_rgb(1, 1, 1)
    if kind == "music":
        c.arc(24, 36, 6, 0, 2 * math.pi)
        c.fill()
        c.rectangle(28, 14, 3.5, 22)
        c.fill()
        c.move_to(31, 14)
        c.curve_to(38, 16, 40, 22, 38, 27)
        c.curve_to(37, 22, 34, 20, 31, 20)
        c.fill()
    elif kind == "motion":
        # A ball with three speed lines behind it.
        c.arc(35, 28, 7.5, 0, 2 * math.pi)
        c.fill()
        c.set_line_width(3)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        for y, x0 in ((21, 16), (28, 12), (35, 16)):
            c.move_to(x0, y)
            c.line_to(24, y)
            c.stroke()
    elif kind == "text":
        # A large letter A.
        c.set_line_width(4.5)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.set_line_join(cairo.LINE_JOIN_ROUND)
        c.move_to(19, 41)
        c.line_to(30, 14)
        c.line_to(41, 41)
        c.stroke()
        c.move_to(23.5, 32)
        c.line_to(36.5, 32)
        c.stroke()
    else:
        c.move_to(17, 23)
        c.line_to(23, 23)
        c.line_to(31, 16)
        c.line_to(31, 40)
        c.line_to(23, 33)
        c.line_to(17, 33)
        c.close_path()
        c.fill()
        c.set_line_width(2.6)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        for r in (6, 11):
            c.arc(31, 28, r, -0.7, 0.7)
            c.stroke()
    if not on:
        c.move_to(16, 42)
        c.line_to(44, 14)
        c.set_line_width(4)
        c.set_source_rgb(0.9, 0.3, 0.35)
        c.stroke()
    img.alpha_composite(cv.image())
    return img


def switch_track():
    return panel(165, 40, 20, (0.88, 0.84, 0.94), (0.96, 0.94, 0.99), (0.55, 0.42, 0.72), border_w=3, gloss=False,
                 shadow=False)


def hud_box(icon, w=190, h=64):
    img = panel(w, h, h / 2, (0.42, 0.26, 0.62), (0.32, 0.18, 0.5), (1, 1, 1), border_w=4, gloss=True)
    paste_center(img, icon, 34, h / 2)
    return img


def heart_icon(size=52):
    return glossy(size, size, shapes.heart(size / 2, size / 2, size * 0.86), hexrgb("#ff4f6e"), outline_w=2.4)


def help_page(n):
    """Four how-to-play pages, 460 x 420, each a picture and a few short lines."""
    w, h = 460, 420
    img = blank(w, h)
    card = panel(w, h - 120, 24, (0.84, 0.93, 1), (0.7, 0.85, 1), (0.55, 0.7, 0.95), border_w=4, shadow=False)
    paste(img, card, 0, 0)
    cell = 64
    if n == 1:
        title = "Swap and match"
        lines = ["Swap two pieces next to each other", "to line up three of a kind."]
        # The heart under the star moves up: three hearts in a row.
        row = [1, 1, 3, 5]
        for k, p in enumerate(row):
            paste_center(img, scaled(pieces.colour_piece(p), cell / 70), 110 + k * 80, 110)
        paste_center(img, scaled(pieces.colour_piece(1), cell / 70), 270, 190)
        arrow = Canvas(w, h)
        c = arrow.ctx
        c.move_to(282, 170)
        c.curve_to(300, 150, 300, 135, 282, 125)
        c.set_line_width(6)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        c.set_source_rgb(1, 1, 1)
        c.stroke()
        # A head at each end: the two pieces change places.
        for (x, y), (dx, dy) in (((282, 125), (-18, -10)), ((282, 170), (-18, 20))):
            d = math.hypot(dx, dy)
            ux, uy = dx / d, dy / d
            for side in (1, -1):
                c.move_to(x, y)
                c.line_to(x - 11 * ux - 8 * side * uy, y - 11 * uy + 8 * side * ux)
            c.stroke()
        img.alpha_composite(drop_shadow(arrow.image(), 1, 2, 1, 0.4))
    elif n == 2:
        title = "Special pieces"
        lines = ["Four in a line makes a line piece,", "an L or T shape makes a bomb."]
        p1 = pieces.colour_piece(5).copy()
        p1.alpha_composite(pieces.arrows_overlay(0.2))
        p2 = pieces.colour_piece(1).copy()
        p2.alpha_composite(pieces.ring_overlay(0.3))
        for k, p in enumerate((p1, p2)):
            paste_center(img, scaled(p, 1.5), 140 + k * 180, 150)
    elif n == 3:
        title = "Rainbow sweet"
        lines = ["Five in a line makes a rainbow.", "Swap it to clear a whole colour!"]
        paste_center(img, scaled(pieces.colour_bomb(), 1.7), 160, 150)
        for k in range(3):
            paste_center(img, scaled(pieces.colour_piece(4), 0.8), 300 + (k % 2) * 60, 100 + k * 50)
    else:
        title = "Props and stars"
        lines = ["Props help when you are stuck.", "Score high to earn three stars!"]
        for k, p in enumerate((1, 5, 6)):
            paste_center(img, scaled(hud.prop_icon(p, 96), 0.95), 100 + k * 130, 120)
        for k in range(3):
            paste_center(img, hud.star_pic(52, True), 170 + k * 60, 220)
    t = text_image(title, 38, fill=(1, 1, 1), outline=(0.2, 0.4, 0.75), outline_w=5)
    paste_center(img, t, w / 2, 30 if n != 4 else 34)
    block = text_block(lines, 26, w, color=INK)
    paste(img, block, 0, h - 118)
    return img


def start_decoration():
    """"img31": a little bouquet of pieces on a leaf for the start window's corner."""
    img = blank(150, 110)
    leaf = glossy(150, 110, shapes.leaf(75, 60, 110), hexrgb("#5ccf4a"), outline_w=2.5)
    paste(img, leaf, 0, 0)
    for k, (x, y) in enumerate(((50, 50), (85, 40), (110, 62))):
        paste_center(img, scaled(pieces.colour_piece((1, 3, 6)[k]), 0.62), x, y)
    return img


# The about window's six lines (labelLeft1..3 headings, labelRight1..3 texts), written for
# players: what the game is, one line per licence, and where the full notices are.
ABOUT = [
    ("labelLeft1", "MerryDen 0.1.0"),
    ("labelRight1", "A match-3 puzzle game. Swap pieces to make lines of three or more, beat the "
                    "goal of each level and travel a map of 90 levels."),
    ("labelLeft2", "Licences"),
    ("labelRight2", "Game: MIT licence, free software.\n"
                    "Pictures, sounds, music and levels: CC BY 4.0.\n"
                    "Font Quicksand: SIL Open Font License 1.1.\n"
                    "Libraries (SDL2 and others): their own free licences."),
    ("labelLeft3", "Notices"),
    ("labelRight3", "The full licence texts and every library's notice come with the game, "
                    "in its documentation folder."),
]


def build():
    save_dict_plist(ABOUT, "about/about.plist")
    save_png(knob(True, "music"), "UItex/setting/yingyue1.png")
    save_png(knob(False, "music"), "UItex/setting/yingyue0.png")
    save_png(knob(True, "effects"), "UItex/setting/yingxiao1.png")
    save_png(knob(False, "effects"), "UItex/setting/yingxiao0.png")
    for kind in ("motion", "text"):
        save_png(knob(True, kind), "UItex/setting/%s1.png" % kind)
        save_png(knob(False, kind), "UItex/setting/%s0.png" % kind)
    for n in range(1, 5):
        save_png(help_page(n), "UItex/help/tip%d.png" % n)
    save_png(caption("Next"), "UItex/help/jixu.png")
    save_png(caption("OK"), "UItex/help/queding.png")
    save_png(start_decoration(), "UItex/start/img31.png")

    # the kit for the layouts
    k = "UItex/common/"
    save_png(window_panel(560, 640), k + "panel_large.png")
    save_png(window_panel(520, 440), k + "panel_medium.png")
    save_png(window_panel(460, 320), k + "panel_small.png")
    save_png(panel(420, 120, 26, (1, 1, 1), (0.97, 0.94, 1), (0.92, 0.82, 0.7), border_w=3, shadow=False,
                   gloss=False), k + "panel_inner.png")
    save_png(hud.slot(110, 110, 24), k + "slot.png")
    for name, col in BTN.items():
        save_png(worldmap.button(240, 90, col, ""), k + "button_%s.png" % name)
        save_png(worldmap.button(170, 76, col, ""), k + "button_%s_small.png" % name)
    save_png(close_button(), k + "button_close.png")
    for name, title in (("settings", "Settings"), ("paused", "Paused"), ("level", "Level"), ("target", "Goal"),
                        ("victory", "Well Done!"), ("failed", "Out of Moves"), ("help", "How to Play"),
                        ("about", "About"), ("store", "Store"), ("unlock", "New Land"), ("gift", "A Gift!"),
                        ("sure", "Are you sure?"), ("comingsoon", "Coming Soon")):
        save_png(ribbon(title), k + "title_%s.png" % name)
    for name, text, col in (("play", "Play", "green"), ("next", "Next", "green"), ("retry", "Retry", "orange"),
                            ("ok", "OK", "green"), ("yes", "Yes", "green"), ("no", "No", "red"),
                            ("buy", "Buy", "orange"), ("help", "Help", "blue"), ("about", "About", "purple"),
                            ("again", "Replay", "orange"), ("quit", "Quit", "red"), ("map", "Map", "blue"),
                            ("unlock", "Unlock", "green"), ("thanks", "Thanks!", "green"), ("back", "Back", "blue")):
        save_png(caption(text, 40, BTN[col]), k + "caption_%s.png" % name)
    save_png(caption("Music", 30, BTN["purple"]), k + "caption_music.png")
    save_png(caption("Sound", 30, BTN["purple"]), k + "caption_sound.png")
    save_png(caption("Less motion", 30, BTN["purple"]), k + "caption_motion.png")
    save_png(caption("Larger text", 30, BTN["purple"]), k + "caption_bigtext.png")
    save_png(switch_track(), k + "switch_track.png")
    save_png(hud_box(heart_icon()), k + "box_hearts.png")
    save_png(hud_box(hud.coin(46)), k + "box_gold.png")
    save_png(hud_box(hud.star_pic(50, True)), k + "box_stars.png")
    save_png(text_image("Full", 28, fill=(1, 1, 1), outline=(0.55, 0.1, 0.25), outline_w=4), k + "label_full.png")
    save_png(hud.round_button(86, "#ffa12e", scaled(hud.prop_icon(2, 96), 0.6)), k + "button_store.png")
    save_png(hud.round_button(86, "#3aa6ff", gear_icon()), k + "button_settings.png")
    save_png(heart_icon(), k + "icon_heart.png")
    save_png(hud.coin(40), k + "icon_coin.png")
    save_png(hud.star_pic(60, True), k + "icon_star.png")
    save_png(hud.star_pic(60, False), k + "icon_star_empty.png")
    save_png(hud.rays(260, 14, (1, 0.93, 0.6)), k + "rays.png")
    save_png(board.digits_strip(24, 34, 30, (1, 1, 1), (1, 0.95, 0.7), (0.3, 0.14, 0.45), 3.5), k + "digits_hud.png")


def gear_icon(s=50):
    cv = Canvas(s, s)
    c = cv.ctx
    n = 8
    pts = []
    for k in range(n * 4):
        a = k * 2 * math.pi / (n * 4)
        r = s * 0.42 if (k % 4) in (0, 1) else s * 0.32
        pts.append((s / 2 + r * math.cos(a), s / 2 + r * math.sin(a)))
    shapes.polygon(c, pts)
    c.new_sub_path()
    c.arc_negative(s / 2, s / 2, s * 0.13, 2 * math.pi, 0)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    return drop_shadow(cv.image(), 1, 1.5, 1, 0.4)
