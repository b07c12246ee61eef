"""Lays out a sample board the way the game does (cells, outline pieces with their anchors and
rotations, pieces and covers), so the outline joins and the overall look can be checked by eye.

Coordinates follow the engine: y grows upwards, rotations are clockwise in degrees.
"""
import math
import os

from PIL import Image

import artlib

RES = os.path.join(artlib.ASSETS, "res")


def load(name):
    return Image.open(os.path.join(RES, name)).convert("RGBA")


class Stage:
    def __init__(self, w, h, bg=(70, 90, 170, 255)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w, h), bg)

    def put(self, pic, x, y, anchor=(0.5, 0.5), rot=0.0):
        """Draws pic with its anchor point at (x, y) (y up), rotated clockwise by rot degrees."""
        ax, ay = anchor[0] * pic.width, (1 - anchor[1]) * pic.height   # anchor in image pixels, y down
        big = max(pic.width, pic.height) * 2 + 4
        canvas = Image.new("RGBA", (big, big), (0, 0, 0, 0))
        ox, oy = big // 2 - ax, big // 2 - ay
        canvas.alpha_composite(pic, (int(round(ox)), int(round(oy))))
        if rot % 360:
            # PIL rotates counter-clockwise about the centre (which is the anchor here)
            canvas = canvas.rotate(-rot, resample=Image.NEAREST if rot % 90 == 0 else Image.BICUBIC,
                                   center=(big // 2, big // 2))
        sx, sy = x - big // 2, (self.h - y) - big // 2
        self.img.alpha_composite(canvas, (int(round(sx)), int(round(sy))))


DIRS = {1: (-1, -1), 2: (0, -1), 3: (1, -1), 4: (1, 0), 5: (1, 1), 6: (0, 1), 7: (-1, 1), 8: (-1, 0)}


def render_board(layout, pieces=None, covers=None, margin=40):
    """layout: list of strings, '#' a cell, '.' a hole. pieces: {(r, c): picture name}."""
    rows, cols = len(layout), len(layout[0])
    W, H = cols * 70 + margin * 2, rows * 70 + margin * 2
    st = Stage(W, H)
    exist = lambda r, c: 0 <= r < rows and 0 <= c < cols and layout[r][c] == "#"
    inside = lambda r, c: 0 <= r < rows and 0 <= c < cols
    pos = lambda r, c: (margin + c * 70 + 35, H - (margin + r * 70 + 35))
    grid = load("grid.png")
    for r in range(rows):
        for c in range(cols):
            if exist(r, c):
                st.put(grid, *pos(r, c))
    line_l, line_s = load("map_border_line_l.png"), load("map_border_line_s.png")
    c_out, c_in = load("map_border_corner_out.png"), load("map_border_corner_in.png")
    edge = {2: ((1, 0.5), 90, (0, 35)), 4: ((0, 0.5), 0, (35, 0)), 6: ((0, 0.5), 90, (0, -35)),
            8: ((1, 0.5), 0, (-35, 0))}
    corner = {1: ((1, 0), 0, (-1, 1), 8, 2), 3: ((0, 0), 90, (1, 1), 4, 2), 5: ((0, 1), 180, (1, -1), 4, 6),
              7: ((1, 1), 270, (-1, -1), 8, 6)}
    for r in range(rows):
        for c in range(cols):
            x, y = pos(r, c)
            if exist(r, c):
                for d, (anc, rot, (dx, dy)) in edge.items():
                    dc, dr = DIRS[d]
                    if not exist(r + dr, c + dc):
                        st.put(line_l, x + dx, y + dy, anc, rot)
            for d, (anc, rot, (sx, sy), e1, e2) in corner.items():
                dc, dr = DIRS[d]
                if exist(r + dr, c + dc):
                    continue
                px, py = x + 35 * sx, y + 35 * sy
                n1 = exist(r + DIRS[e1][1], c + DIRS[e1][0])
                n2 = exist(r + DIRS[e2][1], c + DIRS[e2][0])
                if exist(r, c):
                    if n1 or n2:
                        st.put(line_s, px, py, anc)
                    else:
                        st.put(c_out, px, py, (1, 0), rot)
                        st.put(line_s, px - 4 * sx, py, anc)
                        st.put(line_s, px, py - 4 * sy, anc)
                if n1 and n2 and inside(r, c):
                    st.put(c_in, px + 4 * sx, py + 4 * sy, (1, 0), rot)
                    if not exist(r, c):
                        st.put(line_s, px, py, anc)
    for (r, c), name in (covers or {}).items():
        if name.startswith("shell"):
            st.put(load(name), *pos(r, c))
    for (r, c), name in (pieces or {}).items():
        st.put(load(name), *pos(r, c))
    for (r, c), name in (covers or {}).items():
        if not name.startswith("shell"):
            st.put(load(name), *pos(r, c))
    return st.img


SAMPLE = [
    "..#####..",
    ".#######.",
    "####.####",
    "###...###",
    "####.####",
    ".#######.",
    "#.#####.#",
    "##.###.##",
]


def sample():
    import random
    rng = random.Random(5)
    pieces, covers = {}, {}
    for r, row in enumerate(SAMPLE):
        for c, ch in enumerate(row):
            if ch == "#":
                pieces[(r, c)] = "item_%d.png" % rng.randint(1, 6)
    pieces[(1, 4)] = "item_color.png"
    pieces[(2, 1)] = "item_7.png"
    pieces[(4, 7)] = "item_9.png"
    pieces[(5, 2)] = "item_10.png"
    covers[(6, 3)] = "shell_2.png"
    covers[(6, 4)] = "shell_1.png"
    covers[(6, 5)] = "shell_3.png"
    covers[(5, 5)] = "block_1.png"
    covers[(5, 6)] = "block_4.png"
    covers[(7, 4)] = "cobweb.png"
    covers[(3, 0)] = "pitch.png"
    covers[(3, 1)] = "volcano.png"
    return render_board(SAMPLE, pieces, covers)


if __name__ == "__main__":
    sample().save("/tmp/boardmock.png")
