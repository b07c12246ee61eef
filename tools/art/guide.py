"""The new-player guide: the pointing hand, the talk bubble, the guide's mascot and one text picture
per guided step."""
import math

import cairo

import animals
import shapes
from artlib import (Canvas, blank, drop_shadow, glossy, hexrgb, panel, paste, paste_center, save_png, scaled,
                    text_block, wrap)
import ui

TEXT_W, TEXT_H = 320, 110

# (level, step): what the guide says
STEPS = {
    (1, 1): "Swap these two pieces to make a line of three!",
    (1, 2): "Every match fills this bar. Fill it up to the first star to win!",
    (2, 1): "Four in a row make a line piece. Try this swap!",
    (2, 2): "Match the line piece to clear its whole column!",
    (3, 1): "Make an L shape to build a bomb!",
    (3, 2): "Match the bomb: it blows up the pieces and shells around it!",
    (4, 1): "One swap can make two lines at once. Try it!",
    (5, 1): "Five in a line make a rainbow sweet. Try this swap!",
    (5, 2): "Swap the rainbow sweet with a piece to clear all of that colour!",
    (6, 1): "Make a match next to the ice to crack it!",
    (10, 1): "Make a match next to locked pieces to break the locks!",
    (11, 1): "A gift for you! Tap this prop to make a bomb.",
    (12, 1): "Tap this prop to make a rainbow sweet!",
    (13, 1): "This acorn has to leave the board.",
    (13, 2): "Bring it down to the exit at the bottom!",
}


def hand():
    """A cartoon glove pointing up and to the left (the game rotates it where needed)."""
    w, h = 96, 104
    cv = Canvas(w, h)
    c = cv.ctx

    def glove(cc):
        cc.save()
        cc.translate(52, 56)
        cc.rotate(-math.pi / 4)
        # index finger
        cc.move_to(-7, -46)
        cc.curve_to(-7, -54, 7, -54, 7, -46)
        cc.line_to(8, -8)
        # knuckles
        cc.curve_to(14, -14, 22, -10, 20, -2)
        cc.curve_to(28, -6, 34, 2, 30, 10)
        cc.curve_to(36, 12, 36, 24, 28, 26)
        cc.curve_to(26, 36, 14, 40, 0, 40)
        cc.curve_to(-14, 40, -22, 32, -22, 20)
        # thumb
        cc.curve_to(-30, 14, -34, 2, -26, -2)
        cc.curve_to(-20, -4, -14, 2, -8, 6)
        cc.close_path()
        cc.restore()
    img = glossy(w, h, glove, hexrgb("#ffffff"), outline=(0.3, 0.2, 0.4), outline_w=3, gloss=0.3)
    # cuff
    cv2 = Canvas(w, h)
    c = cv2.ctx
    c.save()
    c.translate(52, 56)
    c.rotate(-math.pi / 4)
    c.rectangle(-18, 38, 36, 9)
    c.restore()
    c.set_source_rgb(1, 0.55, 0.7)
    c.fill_preserve()
    c.set_source_rgb(0.3, 0.2, 0.4)
    c.set_line_width(2)
    c.stroke()
    img.alpha_composite(cv2.image())
    return img


def bubble():
    """"di.png": the talk bubble, with its tail pointing right towards the mascot."""
    w, h = 376, 150
    cv = Canvas(w, h)
    c = cv.ctx
    x, y, bw, bh, r = 6, 6, 340, 132, 30
    c.new_sub_path()
    c.arc(x + bw - r, y + r, r, -math.pi / 2, 0)
    c.line_to(x + bw, y + bh * 0.55)
    c.line_to(w - 4, y + bh * 0.72)
    c.line_to(x + bw, y + bh * 0.78)
    c.arc(x + bw - r, y + bh - r, r, 0, math.pi / 2)
    c.arc(x + r, y + bh - r, r, math.pi / 2, math.pi)
    c.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    c.close_path()
    g = cairo.LinearGradient(0, y, 0, y + bh)
    g.add_color_stop_rgb(0, 1, 1, 1)
    g.add_color_stop_rgb(1, 0.95, 0.92, 1)
    c.set_source(g)
    c.fill_preserve()
    c.set_source_rgb(0.62, 0.45, 0.85)
    c.set_line_width(4)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.stroke()
    return drop_shadow(cv.image(), 0, 4, 3, 0.3)


def mascot():
    """"dibi.png": the guide, a friendly fox who sits next to the bubble."""
    a = animals.portrait(23)   # a fox
    img = blank(120, 120)
    paste_center(img, a, 60, 60)
    return img


def text_picture(text):
    size = 28
    lines = wrap(text, size, TEXT_W - 10)
    while len(lines) > 3:
        size -= 2
        lines = wrap(text, size, TEXT_W - 10)
    block = text_block(lines, size, TEXT_W, color=(0.36, 0.16, 0.5), line_gap=1.22)
    img = blank(TEXT_W, TEXT_H)
    bb = block.getbbox()
    block = block.crop(bb)
    paste_center(img, block, TEXT_W / 2, TEXT_H / 2)
    return img


def kind_page():
    """"UItex/help/page.png": a help page without its picture or words: the game lays a new thing's
    picture, title and sentence on it (the help window's pages for what the player has met, and
    the card before the first level that holds it)."""
    w, h = 460, 420
    img = blank(w, h)
    card = panel(w, h - 120, 24, (0.84, 0.93, 1), (0.7, 0.85, 1), (0.55, 0.7, 0.95), border_w=4, shadow=False)
    paste(img, card, 0, 0)
    return img


def build():
    save_png(kind_page(), "UItex/help/page.png")
    save_png(ui.ribbon("Something New!"), "UItex/help/title_new.png")
    save_png(hand(), "newGuild/guildtip.png")
    save_png(bubble(), "newGuild/di.png")
    save_png(mascot(), "newGuild/dibi.png")
    for (lv, st), text in sorted(STEPS.items()):
        save_png(text_picture(text), "newGuild/%d_%d.png" % (lv, st))
