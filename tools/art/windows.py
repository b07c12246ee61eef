"""The pop-up windows' own pictures, beyond the kit of ui.py: a ribbon without text for the level
number, text headings, the tip notices, the store's prop tiles, a failed-window ribbon and the
digit strip of BaseUI::MakeNumbers. Written to UItex/windows/ (and merrydenUI/newNum/)."""
import board
import hud
import ui
from artlib import blank, hexrgb, panel, paste, paste_center, save_png, scaled, shade, text_image

INK = (0.36, 0.16, 0.5)
W = "UItex/windows/"


def blank_ribbon():
    """The kit's ribbon with no words on it, for "Level" + the number."""
    return ui.ribbon("", 420)


def heading(text, size=34, col=(1, 0.62, 0.2)):
    """A sticker-style heading on the white card: warm fill, deep outline."""
    return text_image(text, size, fill=(1, 1, 1), fill2=(1, 0.93, 0.75), outline=shade(col, -0.45),
                      outline_w=size * 0.15)


def level_word():
    return text_image("Level", 40, fill=(1, 1, 1), outline=(0.55, 0.1, 0.25), outline_w=5)


def store_tile(w=160, h=210):
    """A prop's tile in the store: a light card with a coloured price band at the bottom."""
    img = panel(w, h, 22, (1, 1, 1), (0.95, 0.92, 1), (0.66, 0.45, 0.95), border_w=4)
    band = panel(w - 20, 46, 18, (1, 0.85, 0.45), (1, 0.68, 0.2), (1, 1, 1), border_w=3, shadow=False)
    paste(img, band, 10, h - 58)
    return img


def two_line_notice(first):
    """The purple notice pill with its first line drawn and room below for a line the game writes."""
    w, h = 440, 98
    img = panel(w, h, 22, (0.52, 0.3, 0.78), (0.38, 0.18, 0.6), (1, 1, 1), border_w=4)
    t = text_image(first, 26, fill=(1, 1, 1), outline=hud.DEEP, outline_w=3, shadow=False)
    paste_center(img, t, w / 2, 33)
    return img


def build():
    save_png(blank_ribbon(), W + "ribbon_blank.png")
    save_png(level_word(), W + "word_level.png")
    save_png(ui.ribbon("Level Failed"), W + "title_failed.png")
    save_png(heading("Your goal"), W + "heading_goal.png")
    save_png(heading("Clear them all!", 28, (0.35, 0.65, 1)), W + "heading_clear.png")
    save_png(heading("A bomb maker for you!", 30), W + "heading_gift2.png")
    save_png(heading("A rainbow maker for you!", 30), W + "heading_gift3.png")
    save_png(hud.notice("No moves left: shuffling the board!"), W + "tip_shuffle.png")
    save_png(hud.notice("Bought! Your props are waiting."), W + "tip_bought.png")
    save_png(two_line_notice("No hearts left!"), W + "tip_noheart.png")
    save_png(store_tile(), W + "store_tile.png")
    # MakeNumbers' strip: the look of the HUD digits
    save_png(board.digits_strip(24, 34, 30, (1, 1, 1), (1, 0.95, 0.7), (0.3, 0.14, 0.45), 3.5),
             "merrydenUI/newNum/jixu.png")
