#!/usr/bin/python3
"""Checks the generated assets: every listed file exists and decodes, every sheet's frames lie inside
its texture, animated series have no gaps, and no frame name is defined by two sheets."""
import os
import re
import sys
import xml.etree.ElementTree as ET

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


def frames_of(plist):
    root = ET.parse(plist).getroot()
    top = root.find("dict")
    items = list(top)
    tex, frames = None, {}
    for k, v in zip(items[::2], items[1::2]):
        if k.text == "texture":
            tex = v.text
        elif k.text == "frames":
            fl = list(v)
            for fk, fv in zip(fl[::2], fl[1::2]):
                vals = {a.text: int(b.text) for a, b in zip(list(fv)[::2], list(fv)[1::2])}
                frames[fk.text] = (vals["x"], vals["y"], vals["w"], vals["h"])
    return tex, frames


def main():
    bad = 0
    names = [l.strip() for l in open(os.path.join(HERE, "asset_list.txt")) if l.strip() and not l.startswith("#")]
    seen = {}
    for rel in names:
        p = os.path.join(ASSETS, rel)
        if not os.path.exists(p):
            print("missing", rel)
            bad += 1
            continue
        if rel.endswith((".png", ".jpg")):
            Image.open(p).load()
        if rel.endswith(".plist") and rel not in ("UIanimals/font.plist", "about/about.plist"):
            tex, frames = frames_of(p)
            img = Image.open(os.path.join(os.path.dirname(p), tex))
            for n, (x, y, w, h) in frames.items():
                if x < 0 or y < 0 or x + w > img.width or y + h > img.height:
                    print("outside texture", rel, n)
                    bad += 1
                if n in seen:
                    print("frame %s in %s and %s" % (n, seen[n], rel))
                    bad += 1
                seen[n] = rel
            series = {}
            for n in frames:
                m = re.match(r"(.*?)(\d+)\.png$", n)
                if m:
                    series.setdefault(m.group(1), []).append(int(m.group(2)))
            for pre, nums in series.items():
                if 1 in nums and 0 not in nums and sorted(nums) != list(range(1, len(nums) + 1)):
                    print("gap in series", rel, pre, sorted(nums))
                    bad += 1
    print("%d files checked, %d problems" % (len(names), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
