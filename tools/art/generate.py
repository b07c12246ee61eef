#!/usr/bin/python3
"""Regenerates every picture, sheet, font and text file of the game under assets/.

Usage: tools/art/generate.py [--only NAME ...]   (NAME: pieces, board, hud, ...)
Output is deterministic: fixed seeds, no time stamps.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib  # noqa: E402

STEPS = ["fonts", "pieces", "board", "hud", "worldmap", "ui", "windows", "guide", "animals", "icons"]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--only", nargs="*", choices=STEPS)
    ap.add_argument("--no-overview", action="store_true")
    args = ap.parse_args()
    steps = args.only or STEPS
    for name in steps:
        mod = __import__(name)
        print("generating", name, flush=True)
        mod.build()
    if not args.only:
        write_asset_list()
        if not args.no_overview:
            import overview
            overview.build()


def write_asset_list():
    here = os.path.dirname(os.path.abspath(__file__))
    names = set(artlib.WRITTEN)
    # the sounds come from tools/sound/generate.py
    for folder in ("sound", "music"):
        d = os.path.join(artlib.ASSETS, folder)
        if os.path.isdir(d):
            names.update(folder + "/" + f for f in os.listdir(d) if f.endswith(".mp3"))
    names = sorted(names)
    with open(os.path.join(here, "asset_list.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# Every generated asset file (tools/art and tools/sound), relative to assets/.\n")
        for n in names:
            f.write(n + "\n")


if __name__ == "__main__":
    main()
