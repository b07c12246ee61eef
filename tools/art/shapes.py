"""Outlines of the six coloured pieces and of the other board pieces.

Each function returns a path function f(ctx) that traces the shape centred at (cx, cy) with the
given size (the shape's rough diameter). The six colours differ by silhouette as well: heart,
flower, star, leaf, drop and moon.
"""
import math

from artlib import polygon, rounded_rect, star_path


def heart(cx, cy, s):
    def f(c):
        w = s * 0.5
        top = cy - s * 0.30
        c.move_to(cx, cy + s * 0.46)
        c.curve_to(cx - w * 0.35, cy + s * 0.30, cx - w * 1.08, cy + s * 0.02, cx - w * 1.0, top + s * 0.12)
        c.curve_to(cx - w * 0.95, top - s * 0.16, cx - w * 0.2, top - s * 0.2, cx, top + s * 0.05)
        c.curve_to(cx + w * 0.2, top - s * 0.2, cx + w * 0.95, top - s * 0.16, cx + w * 1.0, top + s * 0.12)
        c.curve_to(cx + w * 1.08, cy + s * 0.02, cx + w * 0.35, cy + s * 0.30, cx, cy + s * 0.46)
        c.close_path()
    return f


def flower(cx, cy, s, petals=6):
    pr = s * 0.2
    d = s * 0.29

    def radius(th):
        best = 0.0
        for k in range(petals):
            a = -math.pi / 2 + k * 2 * math.pi / petals
            px, py = d * math.cos(a), d * math.sin(a)
            # far intersection of the ray at angle th with the petal circle
            ux, uy = math.cos(th), math.sin(th)
            b = px * ux + py * uy
            disc = b * b - (px * px + py * py - pr * pr)
            if disc >= 0:
                best = max(best, b + math.sqrt(disc))
        return max(best, d * 0.8)

    pts = []
    for i in range(360):
        th = i * 2 * math.pi / 360
        r = radius(th)
        pts.append((cx + r * math.cos(th), cy + r * math.sin(th)))

    def f(c):
        polygon(c, pts)
    return f


def star(cx, cy, s):
    def f(c):
        star_path(c, cx, cy + s * 0.04, s * 0.54, s * 0.25, 5, -math.pi / 2, round_r=s * 0.09)
    return f


def leaf(cx, cy, s):
    def f(c):
        c.save()
        c.translate(cx, cy)
        c.rotate(math.radians(-35))
        L, W = s * 0.56, s * 0.36
        c.move_to(0, -L)
        c.curve_to(W * 1.25, -L * 0.55, W * 1.15, L * 0.55, 0, L)
        c.curve_to(-W * 1.15, L * 0.55, -W * 1.25, -L * 0.55, 0, -L)
        c.close_path()
        c.restore()
    return f


def drop(cx, cy, s):
    def f(c):
        r = s * 0.37
        by = cy + s * 0.15
        tip = cy - s * 0.52
        c.move_to(cx, tip)
        c.curve_to(cx + r * 0.35, tip + s * 0.2, cx + r * 1.02, by - r * 0.9, cx + r, by)
        c.arc(cx, by, r, 0, math.pi)
        c.curve_to(cx - r * 1.02, by - r * 0.9, cx - r * 0.35, tip + s * 0.2, cx, tip)
        c.close_path()
    return f


def moon(cx, cy, s):
    R = s * 0.47
    r2 = R * 0.86
    ox, oy = R * 0.62, -R * 0.36   # centre of the cutting circle, relative

    def f(c):
        d = math.hypot(ox, oy)
        # intersection of the two circles
        a = (R * R - r2 * r2 + d * d) / (2 * d)
        h = math.sqrt(max(0.0, R * R - a * a))
        ux, uy = ox / d, oy / d
        px, py = a * ux, a * uy
        p1 = (px + h * -uy, py + h * ux)
        p2 = (px - h * -uy, py - h * ux)
        a1 = math.atan2(p1[1], p1[0])
        a2 = math.atan2(p2[1], p2[0])
        b1 = math.atan2(p1[1] - oy, p1[0] - ox)
        b2 = math.atan2(p2[1] - oy, p2[0] - ox)
        c.save()
        c.translate(cx - R * 0.12, cy + R * 0.05)
        c.new_sub_path()
        c.arc(0, 0, R, a1, a2)
        c.arc_negative(ox, oy, r2, b2, b1)
        c.close_path()
        c.restore()
    return f


def circle(cx, cy, r):
    def f(c):
        c.new_sub_path()
        c.arc(cx, cy, r, 0, 2 * math.pi)
        c.close_path()
    return f


def ellipse(cx, cy, rx, ry):
    def f(c):
        c.save()
        c.translate(cx, cy)
        c.scale(rx, ry)
        c.new_sub_path()
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.close_path()
        c.restore()
    return f


def rrect(x, y, w, h, r):
    def f(c):
        rounded_rect(c, x, y, w, h, r)
    return f


COLOUR_SHAPES = [heart, flower, star, leaf, drop, moon]
COLOUR_NAMES = ["red heart", "orange flower", "yellow star", "green leaf", "blue drop", "purple moon"]
COLOUR_HEX = ["#ff4f6e", "#ff9a24", "#ffd53d", "#5ccf4a", "#3aa6ff", "#a968ff"]
