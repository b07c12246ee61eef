#!/usr/bin/python3
"""Lays the window screenshots (window-*.png, written by the window screenshot test into the test
build folder) out as one contact sheet, docs/windows.png.

Usage: tools/art/windows_sheet.py [BUILD_DIR]   (default build/test)"""
import glob
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
FONT = os.path.join(ROOT, "assets", "fonts", "Quicksand-Bold.ttf")
COLUMNS, SCALE, LABEL_H, GAP = 5, 0.5, 34, 12


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test")
    shots = sorted(glob.glob(os.path.join(build, "window-*.png")))
    if not shots:
        sys.exit("no window-*.png in %s: run the window screenshot test first" % build)
    thumbs = []
    for path in shots:
        img = Image.open(path).convert("RGB")
        thumbs.append((os.path.basename(path)[len("window-"):-len(".png")],
                       img.resize((int(img.width * SCALE), int(img.height * SCALE)), Image.LANCZOS)))
    tw, th = thumbs[0][1].size
    rows = (len(thumbs) + COLUMNS - 1) // COLUMNS
    sheet = Image.new("RGB", (COLUMNS * (tw + GAP) + GAP, rows * (th + LABEL_H + GAP) + GAP), (40, 30, 60))
    draw = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(FONT, 20)
    for i, (name, img) in enumerate(thumbs):
        x = GAP + (i % COLUMNS) * (tw + GAP)
        y = GAP + (i // COLUMNS) * (th + LABEL_H + GAP)
        draw.text((x + 4, y + 4), name, fill=(255, 240, 200), font=font)
        sheet.paste(img, (x, y + LABEL_H))
    out = os.path.join(ROOT, "docs", "windows.png")
    sheet.save(out, optimize=True)
    print("wrote", out, "from", len(thumbs), "screenshots")


if __name__ == "__main__":
    main()
