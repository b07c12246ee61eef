"""The desktop icons: the studio's fox-eared heart (the mark of the logo) on a rounded tile of the
loading screen's sky and grass, in every hicolor size, under packaging/icons/hicolor/ (not assets/:
the installed game does not read them, the desktop does)."""
import os

import cairo

import worldmap
from artlib import Canvas, paste_center, rounded_rect

APP_ID = "org.merryden.MerryDen"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
OUT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "icons", "hicolor"))

MASTER = 512
MARGIN = 24  # transparent edge of the 512 master, pixels
RADIUS = 100  # tile corner radius at 512
BORDER = 14  # cream rim at 512


def master():
    """The 512 x 512 icon that the smaller sizes are reduced from."""
    cv = Canvas(MASTER, MASTER)
    c = cv.ctx
    x = y = MARGIN
    side = MASTER - 2 * MARGIN
    rounded_rect(c, x, y, side, side, RADIUS)
    c.set_source_rgb(1.0, 0.96, 0.86)  # the board outline's cream
    c.fill()
    inner = side - 2 * BORDER
    rounded_rect(c, x + BORDER, y + BORDER, inner, inner, RADIUS - BORDER)
    g = cairo.LinearGradient(0, y, 0, y + side)
    g.add_color_stop_rgb(0, 0.50, 0.78, 1.0)
    g.add_color_stop_rgb(0.55, 0.72, 0.86, 1.0)
    g.add_color_stop_rgb(0.78, 0.62, 0.88, 0.62)
    g.add_color_stop_rgb(1, 0.38, 0.72, 0.42)
    c.set_source(g)
    c.fill()
    img = cv.image()
    mark = worldmap.studio_mark(2.7)
    paste_center(img, mark, MASTER / 2, MASTER / 2 - 6)
    return img


def build():
    big = master()
    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        img = big if size == MASTER else big.resize((size, size), resample=3)  # 3: Lanczos
        img.save(os.path.join(folder, APP_ID + ".png"), optimize=True)
