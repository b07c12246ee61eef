"""Writes docs/art-overview.png (a labelled contact sheet of every generated picture), the
colour-vision check docs/colour-check.png and a board preview docs/board-preview.png."""
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import artlib
import boardmock
import pieces
import shapes

DOCS = os.path.normpath(os.path.join(artlib.ASSETS, "..", "docs"))

# Machado, Oliveira and Fernandes (2009), severity 1.0, for linear RGB
DEUTAN = np.array([[0.367322, 0.860646, -0.227968],
                   [0.280085, 0.672501, 0.047413],
                   [-0.011820, 0.042940, 0.968881]])
PROTAN = np.array([[0.152286, 1.052583, -0.204868],
                   [0.114503, 0.786281, 0.099216],
                   [-0.003882, -0.048116, 1.051998]])


def simulate(img, m):
    arr = np.asarray(img.convert("RGBA")).astype(np.float64) / 255.0
    rgb = arr[:, :, :3]
    lin = np.where(rgb <= 0.04045, rgb / 12.92, ((rgb + 0.055) / 1.055) ** 2.4)
    sim = np.clip(lin @ m.T, 0, 1)
    srgb = np.where(sim <= 0.0031308, sim * 12.92, 1.055 * sim ** (1 / 2.4) - 0.055)
    out = np.concatenate([srgb, arr[:, :, 3:4]], axis=2)
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


def font(size):
    return ImageFont.truetype(artlib.FONT_FILE, size)


def colour_check():
    row = Image.new("RGBA", (6 * 90, 90), (52, 62, 130, 255))
    for k in range(6):
        p = pieces.colour_piece(k + 1).resize((84, 84), Image.LANCZOS)
        row.alpha_composite(p, (k * 90 + 3, 3))
    views = [("Normal vision", row), ("Deuteranopia (simulated)", simulate(row, DEUTAN)),
             ("Protanopia (simulated)", simulate(row, PROTAN))]
    W, H = 6 * 90 + 40, len(views) * 130 + 60
    out = Image.new("RGBA", (W, H), (250, 248, 255, 255))
    d = ImageDraw.Draw(out)
    d.text((20, 12), "The six colours: " + ", ".join(shapes.COLOUR_NAMES), fill=(70, 40, 100), font=font(15))
    for i, (label, img) in enumerate(views):
        y = 50 + i * 130
        d.text((20, y), label, fill=(70, 40, 100), font=font(20))
        out.alpha_composite(img, (20, y + 30))
    return out


def overview():
    files = sorted(f for f in set(artlib.WRITTEN) if f.endswith((".png", ".jpg")))
    cell_w, cell_h, thumb = 150, 150, 118
    cols = 12
    rows = (len(files) + cols - 1) // cols
    out = Image.new("RGBA", (cols * cell_w, rows * cell_h + 50), (236, 232, 246, 255))
    d = ImageDraw.Draw(out)
    d.text((12, 12), "MerryDen: every generated picture (assets/, scaled to fit; sheets show their texture)",
           fill=(60, 30, 90), font=font(20))
    f = font(11)
    for i, rel in enumerate(files):
        x, y = (i % cols) * cell_w, (i // cols) * cell_h + 50
        img = Image.open(os.path.join(artlib.ASSETS, rel)).convert("RGBA")
        s = min(thumb / img.width, thumb / img.height, 2.0)
        t = img.resize((max(1, int(img.width * s)), max(1, int(img.height * s))), Image.LANCZOS)
        bg = Image.new("RGBA", (cell_w - 8, thumb + 4), (96, 110, 190, 255))
        out.alpha_composite(bg, (x + 4, y + 4))
        out.alpha_composite(t, (x + 4 + (cell_w - 8 - t.width) // 2, y + 6 + (thumb - t.height) // 2))
        label = rel if len(rel) <= 26 else "…" + rel[-25:]
        d.text((x + 5, y + thumb + 10), label, fill=(40, 20, 60), font=f)
        d.text((x + 5, y + thumb + 22), "%d×%d" % (img.width, img.height), fill=(110, 90, 130), font=f)
    return out


def build():
    os.makedirs(DOCS, exist_ok=True)
    colour_check().convert("RGB").save(os.path.join(DOCS, "colour-check.png"), optimize=True)
    boardmock.sample().convert("RGB").save(os.path.join(DOCS, "board-preview.png"), optimize=True)
    ov = overview().convert("RGB")
    ov = ov.quantize(colors=256, method=Image.Quantize.MEDIANCUT)
    ov.save(os.path.join(DOCS, "art-overview.png"), optimize=True)
