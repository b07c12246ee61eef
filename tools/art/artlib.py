"""Drawing helpers shared by the art generators.

Everything is drawn with cairo into ARGB surfaces and converted to Pillow images for blurring,
compositing and saving. Light comes from the top left; shapes get a soft drop shadow towards the
bottom right, a darker outline of their own hue, a radial body gradient and a white gloss.
"""
import colorsys
import math
import os
import xml.sax.saxutils as saxutils

import cairo
import numpy as np
from PIL import Image, ImageFilter

ASSETS = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))

FONT_FAMILY = "Quicksand"
FONT_FILE = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"

# Every file written through save_* is recorded here (path relative to assets/).
WRITTEN = []


# ---------------------------------------------------------------- colours

def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def shade(rgb, f):
    """f > 0 mixes towards white, f < 0 towards black."""
    if f >= 0:
        return tuple(c + (1 - c) * f for c in rgb)
    return tuple(c * (1 + f) for c in rgb)


def hsv(h, s, v):
    return colorsys.hsv_to_rgb(h % 1.0, max(0, min(1, s)), max(0, min(1, v)))


# ---------------------------------------------------------------- surfaces

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w, self.h)
        self.ctx = cairo.Context(self.surface)
        self.ctx.set_antialias(cairo.ANTIALIAS_BEST)

    def image(self):
        return surface_to_pil(self.surface)


def surface_to_pil(surface):
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    stride = surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, :w * 4]
    bgra = buf.reshape(h, w, 4).astype(np.float32)
    a = bgra[:, :, 3:4]
    rgb = np.where(a > 0, bgra[:, :, :3] * 255.0 / np.maximum(a, 1), 0)
    out = np.concatenate([rgb[:, :, 2:3], rgb[:, :, 1:2], rgb[:, :, 0:1], a], axis=2)
    return Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8), "RGBA")


def pil_to_surface(img):
    img = img.convert("RGBA")
    arr = np.asarray(img).astype(np.float32)
    a = arr[:, :, 3:4] / 255.0
    pre = arr[:, :, :3] * a
    bgra = np.concatenate([pre[:, :, 2:3], pre[:, :, 1:2], pre[:, :, 0:1], arr[:, :, 3:4]], axis=2)
    data = np.ascontiguousarray(np.clip(bgra + 0.5, 0, 255).astype(np.uint8))
    h, w = data.shape[:2]
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = surf.get_stride()
    dst = np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(h, stride)
    dst[:, :w * 4] = data.reshape(h, w * 4)
    surf.mark_dirty()
    return surf


def blank(w, h):
    return Image.new("RGBA", (int(w), int(h)), (0, 0, 0, 0))


def paste(dst, src, x, y):
    """Alpha-composite src onto dst with its top-left corner at (x, y)."""
    dst.alpha_composite(src, (int(round(x)), int(round(y))))
    return dst


def paste_center(dst, src, cx, cy):
    return paste(dst, src, cx - src.width / 2, cy - src.height / 2)


def drop_shadow(img, dx=2, dy=3, blur=2.5, opacity=0.35, color=(20, 10, 40)):
    """The picture over its own blurred silhouette, shifted towards the bottom right."""
    a = img.getchannel("A")
    sh = Image.new("RGBA", img.size, color + (0,))
    sh.putalpha(a.point(lambda v: int(v * opacity)))
    sh = sh.filter(ImageFilter.GaussianBlur(blur))
    out = blank(*img.size)
    out.alpha_composite(sh, (int(dx), int(dy)))
    out.alpha_composite(img)
    return out


def glow(img, radius=4, color=(255, 255, 255), strength=1.0):
    """A soft halo of the picture's silhouette behind it."""
    a = img.getchannel("A").filter(ImageFilter.GaussianBlur(radius))
    a = a.point(lambda v: min(255, int(v * 2.0 * strength)))
    g = Image.new("RGBA", img.size, color + (0,))
    g.putalpha(a)
    out = blank(*img.size)
    out.alpha_composite(g)
    out.alpha_composite(img)
    return out


def opacity(img, f):
    out = img.copy()
    out.putalpha(img.getchannel("A").point(lambda v: int(v * f)))
    return out


def scaled(img, f):
    w = max(1, int(round(img.width * f)))
    h = max(1, int(round(img.height * f)))
    return img.resize((w, h), Image.LANCZOS)


def rotated(img, deg):
    return img.rotate(-deg, resample=Image.BICUBIC, expand=False)


def tint(img, rgb, amount):
    """Mixes the picture's colours towards rgb (0..1 floats), keeping alpha."""
    arr = np.asarray(img).astype(np.float32)
    col = np.array([c * 255 for c in rgb], dtype=np.float32)
    arr[:, :, :3] = arr[:, :, :3] * (1 - amount) + col * amount
    return Image.fromarray(arr.astype(np.uint8), "RGBA")


def greyed(img, light=0.15):
    arr = np.asarray(img).astype(np.float32)
    g = arr[:, :, 0] * 0.3 + arr[:, :, 1] * 0.59 + arr[:, :, 2] * 0.11
    g = g * (1 - light) + 255 * light
    arr[:, :, 0] = arr[:, :, 1] = arr[:, :, 2] = g
    return Image.fromarray(arr.astype(np.uint8), "RGBA")


# ---------------------------------------------------------------- paths

def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, n=5, rot=-math.pi / 2, round_r=0.0):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if round_r <= 0:
        ctx.move_to(*pts[0])
        for p in pts[1:]:
            ctx.line_to(*p)
        ctx.close_path()
        return
    # rounded corners: arc-tangent through each vertex
    m = len(pts)
    mid = lambda p, q: ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
    ctx.move_to(*mid(pts[-1], pts[0]))
    for i in range(m):
        p, q = pts[i], pts[(i + 1) % m]
        rr = round_r if i % 2 == 0 else round_r * 0.6
        _arc_to(ctx, p, mid(p, q), rr)
    ctx.close_path()


def _arc_to(ctx, corner, nxt, r):
    """Approximates a rounded corner at `corner` heading to `nxt` with a quadratic-like curve."""
    x0, y0 = ctx.get_current_point()
    cx, cy = corner
    d1 = math.hypot(cx - x0, cy - y0)
    d2 = math.hypot(nxt[0] - cx, nxt[1] - cy)
    t1 = min(r, d1 * 0.9) / max(d1, 1e-6)
    t2 = min(r, d2 * 0.9) / max(d2, 1e-6)
    a = (cx + (x0 - cx) * t1, cy + (y0 - cy) * t1)
    b = (cx + (nxt[0] - cx) * t2, cy + (nxt[1] - cy) * t2)
    ctx.line_to(*a)
    ctx.curve_to(cx, cy, cx, cy, *b)
    ctx.line_to(*nxt)


def polygon(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


# ---------------------------------------------------------------- shaded shapes

def glossy(w, h, path_fn, base, outline=None, outline_w=2.5, gloss=0.55, shadow=True,
           light=(0.32, 0.26), dark=-0.35, hi=0.55, rim=True):
    """A shape shaded as a soft, shiny sweet: radial body gradient lit from the top left,
    a thin darker outline, a white gloss in the upper left and a drop shadow."""
    cv = Canvas(w, h)
    c = cv.ctx
    path_fn(c)
    x1, y1, x2, y2 = c.path_extents()
    bw, bh = x2 - x1, y2 - y1
    g = cairo.RadialGradient(x1 + bw * light[0], y1 + bh * light[1], 0,
                             x1 + bw * 0.5, y1 + bh * 0.55, max(bw, bh) * 0.75)
    g.add_color_stop_rgb(0.0, *shade(base, hi))
    g.add_color_stop_rgb(0.45, *base)
    g.add_color_stop_rgb(1.0, *shade(base, dark))
    c.set_source(g)
    c.fill_preserve()
    if outline is None:
        outline = shade(base, -0.55)
    c.set_line_width(outline_w)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgba(*outline, 1.0)
    c.stroke()
    if rim:
        # a faint light rim on the lower right edge (bounced light)
        c.save()
        path_fn(c)
        c.clip()
        path_fn(c)
        c.set_line_width(outline_w * 1.6)
        rg = cairo.LinearGradient(x1, y1, x2, y2)
        rg.add_color_stop_rgba(0.55, 1, 1, 1, 0)
        rg.add_color_stop_rgba(1.0, 1, 1, 1, 0.28)
        c.set_source(rg)
        c.stroke()
        c.restore()
    if gloss > 0:
        c.save()
        path_fn(c)
        c.clip()
        gx, gy = x1 + bw * 0.36, y1 + bh * 0.28
        c.translate(gx, gy)
        c.scale(bw * 0.34, bh * 0.2)
        gg = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
        gg.add_color_stop_rgba(0, 1, 1, 1, gloss)
        gg.add_color_stop_rgba(0.7, 1, 1, 1, gloss * 0.35)
        gg.add_color_stop_rgba(1, 1, 1, 1, 0)
        c.set_source(gg)
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.fill()
        c.restore()
        # a small bright specular dot
        c.save()
        path_fn(c)
        c.clip()
        sx, sy = x1 + bw * 0.27, y1 + bh * 0.24
        sg = cairo.RadialGradient(sx, sy, 0, sx, sy, max(2.0, bw * 0.07))
        sg.add_color_stop_rgba(0, 1, 1, 1, 0.95)
        sg.add_color_stop_rgba(1, 1, 1, 1, 0)
        c.set_source(sg)
        c.arc(sx, sy, max(2.0, bw * 0.07), 0, 2 * math.pi)
        c.fill()
        c.restore()
    img = cv.image()
    if shadow:
        img = drop_shadow(img, 1.5, 2.5, 2.0, 0.38)
    return img


def panel(w, h, r, top, bottom, border, border_w=4, inner=None, shadow=True, gloss=True):
    """A rounded panel: vertical gradient body, a border, a light inner line and a gloss band."""
    pad = 8 if shadow else 0
    cv = Canvas(w + pad * 2, h + pad * 2)
    c = cv.ctx
    x, y = pad + border_w / 2, pad + border_w / 2
    iw, ih = w - border_w, h - border_w - (5 if shadow else 0)
    rounded_rect(c, x, y, iw, ih, r)
    g = cairo.LinearGradient(0, y, 0, y + ih)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    c.set_source(g)
    c.fill_preserve()
    c.set_line_width(border_w)
    c.set_source_rgb(*border)
    c.stroke()
    if inner is not None:
        rounded_rect(c, x + border_w * 0.9, y + border_w * 0.9, iw - border_w * 1.8, ih - border_w * 1.8,
                     max(1, r - border_w * 0.9))
        c.set_line_width(max(1.0, border_w * 0.45))
        c.set_source_rgba(*inner, 0.8)
        c.stroke()
    if gloss:
        c.save()
        rounded_rect(c, x, y, iw, ih, r)
        c.clip()
        gg = cairo.LinearGradient(0, y, 0, y + ih * 0.5)
        gg.add_color_stop_rgba(0, 1, 1, 1, 0.45)
        gg.add_color_stop_rgba(1, 1, 1, 1, 0.0)
        rounded_rect(c, x + border_w, y + border_w, iw - 2 * border_w, ih * 0.45, max(1, r - border_w))
        c.set_source(gg)
        c.fill()
        c.restore()
    img = cv.image()
    if shadow:
        img = drop_shadow(img, 0, 4, 2.5, 0.35)
        img = img.crop((pad, pad, pad + w, pad + h))
    return img


# ---------------------------------------------------------------- text

def set_font(ctx, size, bold=True):
    ctx.select_font_face(FONT_FAMILY, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text_size(text, size):
    cv = Canvas(4, 4)
    set_font(cv.ctx, size)
    e = cv.ctx.text_extents(text)
    return e.x_advance, e.height, e


def text_image(text, size, fill=(1, 1, 1), outline=(0.35, 0.15, 0.45), outline_w=None,
               fill2=None, shadow=True, pad=None, max_w=None):
    """One line of text: gradient fill (fill on top, fill2 at the bottom), thick rounded outline
    and a soft shadow. Returns a tight picture with a small margin."""
    if max_w is not None:
        while size > 8 and text_size(text, size)[0] + size * 0.5 > max_w:
            size -= 1
    if outline_w is None:
        outline_w = max(2.0, size * 0.16)
    if pad is None:
        pad = int(outline_w + 4)
    adv, _, ext = text_size(text, size)
    asc = size * 1.02
    w = int(math.ceil(max(adv, ext.x_bearing + ext.width))) + pad * 2
    h = int(math.ceil(size * 1.3)) + pad * 2
    cv = Canvas(w, h)
    c = cv.ctx
    set_font(c, size)
    c.move_to(pad, pad + asc)
    c.text_path(text)
    if outline is not None and outline_w > 0:
        c.set_line_width(outline_w * 2)
        c.set_line_join(cairo.LINE_JOIN_ROUND)
        c.set_source_rgb(*outline)
        c.stroke_preserve()
    if fill2 is not None:
        g = cairo.LinearGradient(0, pad + asc - size * 0.8, 0, pad + asc)
        g.add_color_stop_rgb(0, *fill)
        g.add_color_stop_rgb(1, *fill2)
        c.set_source(g)
    else:
        c.set_source_rgb(*fill)
    c.fill()
    img = cv.image()
    if shadow:
        img = drop_shadow(img, 1, 3, 2, 0.4)
    bbox = img.getbbox()
    if bbox:
        x0, y0, x1, y1 = bbox
        img = img.crop((max(0, x0 - 2), max(0, y0 - 2), min(w, x1 + 2), min(h, y1 + 2)))
    return img


def text_block(lines, size, width, color=(0.33, 0.2, 0.45), line_gap=1.25, align="center",
               outline=None, outline_w=0):
    """Several lines of plain text in one picture of the given width."""
    h = int(len(lines) * size * line_gap + size * 0.6)
    cv = Canvas(width, h)
    c = cv.ctx
    set_font(c, size)
    for i, line in enumerate(lines):
        e = c.text_extents(line)
        if align == "center":
            x = (width - e.x_advance) / 2
        else:
            x = 0
        y = size * 1.0 + i * size * line_gap
        c.move_to(x, y)
        c.text_path(line)
        if outline is not None and outline_w > 0:
            c.set_line_width(outline_w * 2)
            c.set_line_join(cairo.LINE_JOIN_ROUND)
            c.set_source_rgb(*outline)
            c.stroke_preserve()
        c.set_source_rgb(*color)
        c.fill()
    return cv.image()


def wrap(text, size, width):
    words = text.split()
    lines, cur = [], ""
    for wd in words:
        t = (cur + " " + wd).strip()
        if text_size(t, size)[0] <= width or not cur:
            cur = t
        else:
            lines.append(cur)
            cur = wd
    if cur:
        lines.append(cur)
    return lines


# ---------------------------------------------------------------- output

def out_path(rel):
    p = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def save_png(img, rel, colors=None):
    """Writes a PNG. With colors, the picture is reduced to a palette of that many colours
    (with alpha) when that makes the file smaller."""
    p = out_path(rel)
    img = img.convert("RGBA")
    img.save(p, optimize=True)
    if colors:
        q = img.quantize(colors=colors, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
        tmp = p + ".tmp.png"
        q.save(tmp, optimize=True)
        if os.path.getsize(tmp) < os.path.getsize(p) * 0.8:
            os.replace(tmp, p)
        else:
            os.remove(tmp)
    WRITTEN.append(rel)
    return rel


def save_jpg(img, rel, quality=86):
    p = out_path(rel)
    bg = Image.new("RGB", img.size, (255, 255, 255))
    if img.mode == "RGBA":
        bg.paste(img, mask=img.getchannel("A"))
    else:
        bg = img.convert("RGB")
    bg.save(p, quality=quality, optimize=True, progressive=False, subsampling=0 if quality > 90 else 2)
    WRITTEN.append(rel)
    return rel


def save_text(text, rel):
    p = out_path(rel)
    with open(p, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    WRITTEN.append(rel)
    return rel


def save_dict_plist(entries, rel):
    """A property-list dictionary of text values (names, about lines)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd"/>',
           '<plist version="1.0">', '<dict>']
    for k, v in entries:
        out.append("  <key>%s</key><string>%s</string>" % (saxutils.escape(str(k)), saxutils.escape(str(v))))
    out += ['</dict>', '</plist>', '']
    return save_text("\n".join(out), rel)


# ---------------------------------------------------------------- sheets

def pack(frames, max_w=1024, pad=2):
    """Shelf packing of (name, image) pairs, tallest first. Returns (texture, {name: (x,y,w,h)})."""
    order = sorted(range(len(frames)), key=lambda i: (-frames[i][1].height, -frames[i][1].width, i))
    widest = max(f[1].width for f in frames)
    width = max(min(max_w, 2048), widest + pad * 2)
    x = y = pad
    shelf_h = 0
    rects = {}
    for i in order:
        name, img = frames[i]
        if x + img.width + pad > width:
            x = pad
            y += shelf_h + pad
            shelf_h = 0
        rects[name] = (x, y, img.width, img.height)
        x += img.width + pad
        shelf_h = max(shelf_h, img.height)
    height = y + shelf_h + pad
    used_w = max(r[0] + r[2] for r in rects.values()) + pad
    tex = blank(used_w, height)
    for name, img in frames:
        rx, ry, _, _ = rects[name]
        tex.alpha_composite(img.convert("RGBA"), (rx, ry))
    return tex, rects


def save_sheet(frames, rel_plist, texture_rel=None, max_w=1024, colors=None):
    """Packs frames into one texture and writes the texture and its property list."""
    names = [n for n, _ in frames]
    assert len(set(names)) == len(names), "duplicate frame names in " + rel_plist
    tex, rects = pack(frames, max_w=max_w)
    if texture_rel is None:
        texture_rel = rel_plist[:-len(".plist")] + ".png"
    save_png(tex, texture_rel, colors=colors)
    tex_name = os.path.basename(texture_rel)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', '<dict>',
           '  <key>texture</key><string>%s</string>' % saxutils.escape(tex_name),
           '  <key>frames</key>', '  <dict>']
    for name, _ in frames:
        x, y, w, h = rects[name]
        out.append('    <key>%s</key>' % saxutils.escape(name))
        out.append('    <dict><key>x</key><integer>%d</integer><key>y</key><integer>%d</integer>'
                   '<key>w</key><integer>%d</integer><key>h</key><integer>%d</integer></dict>'
                   % (x, y, w, h))
    out += ['  </dict>', '</dict>', '</plist>', '']
    save_text("\n".join(out), rel_plist)
    SHEETS[rel_plist] = [(n, img) for n, img in frames]
    return rects


SHEETS = {}
