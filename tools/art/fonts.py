"""Copies the game's font and its licence from Debian's fonts-quicksand package."""
import gzip
import os
import shutil

import artlib

SRC_DOC = "/usr/share/doc/fonts-quicksand/copyright"


def build():
    if not os.path.exists(artlib.FONT_FILE):
        raise SystemExit("missing %s: run tools/art/setup.sh" % artlib.FONT_FILE)
    dst = artlib.out_path("fonts/Quicksand-Bold.ttf")
    shutil.copyfile(artlib.FONT_FILE, dst)
    artlib.WRITTEN.append("fonts/Quicksand-Bold.ttf")
    with open(SRC_DOC, encoding="utf-8") as f:
        text = f.read()
    artlib.save_text("Quicksand Bold, from Debian's fonts-quicksand package.\n"
                     "Licensed under the SIL Open Font License 1.1 (below, as shipped by Debian).\n\n" + text,
                     "fonts/OFL.txt")
