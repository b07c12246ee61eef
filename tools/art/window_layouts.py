#!/usr/bin/python3
"""Writes the pop-up windows' layouts, assets/merrydenUI/Pop*.ExportJson (docs/layout-format.md),
from one description per window, so every window shares the same frame, title, margins and
buttons. Run it after changing a window's layout; the files are committed.

Each layout: a full-screen root (it takes the touches behind the window) whose first child is the
window's frame, the panel that the code centres and slides. Positions are in the frame's space,
bottom-left origin, design points (the screen is 640 x 1136)."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "merrydenUI")

K = "UItex/common/"
WIN = "UItex/windows/"
SHEETS = ["UItex/prop/prop.plist", "UItex/board/board.plist"]
INK = [92, 41, 128]
SOFT_INK = [120, 80, 150]
DIGITS = {"charMap": K + "digits_hud.png", "itemWidth": 24, "itemHeight": 34, "startChar": "0"}


def frame(name, w, h, image, children):
    return {"type": "Panel", "name": name, "size": [w, h], "backgroundImage": image, "children": children}


def root(frame_widget, touch=True, name="root"):
    return {"version": 1, "spriteSheets": SHEETS,
            "root": {"type": "Panel", "name": name, "size": [640, 1136], "touchEnabled": touch,
                     "children": [frame_widget]}}


def image(name, x, y, img, **kw):
    w = {"type": "ImageView", "name": name, "position": [x, y], "image": img}
    w.update(kw)
    return w


def frame_image(name, x, y, frame_name, **kw):
    return image(name, x, y, {"path": frame_name, "resourceType": "frame"}, **kw)


def text(name, x, y, txt, size=26, color=None, **kw):
    w = {"type": "Text", "name": name, "position": [x, y], "text": txt, "fontSize": size,
         "color": color or INK}
    w.update(kw)
    return w


def digits(name, x, y, txt, **kw):
    w = {"type": "TextAtlas", "name": name, "position": [x, y], "text": txt}
    w.update(DIGITS)
    w.update(kw)
    return w


def button(name, x, y, colour, caption, small=False, **kw):
    """A kit button with its caption as first child (the press feedback scales the children)."""
    img = K + "button_%s%s.png" % (colour, "_small" if small else "")
    bw, bh = (170, 76) if small else (240, 90)
    w = {"type": "Button", "name": name, "position": [x, y], "normal": img, "zoomScale": 0.05,
         "children": [image(name + "Caption", bw / 2, bh / 2 + 2, K + "caption_%s.png" % caption)]}
    w.update(kw)
    return w


def close_button(name, fw, fh, **kw):
    """The round red close button on the frame's top-right corner."""
    w = {"type": "Button", "name": name, "position": [fw - 34, fh - 34], "normal": K + "button_close.png",
         "zoomScale": 0.08, "zOrder": 5}
    w.update(kw)
    return w


def ribbon(name, fw, fh, img, **kw):
    return image(name, fw / 2, fh - 40, img, zOrder=3, **kw)


def level_row(label, icon, fw, y):
    """"Level" and the number on a blank ribbon; the icon after the number is placed by code."""
    return [
        image("imgLevelRibbon", fw / 2, y, WIN + "ribbon_blank.png", zOrder=3),
        image("imgLevelWord", fw / 2 - 50, y + 5, WIN + "word_level.png", zOrder=4),
        digits(label, fw / 2 + 40, y + 5, "1", zOrder=4,
               children=[frame_image(icon, 48, 17, "xingxing.png", scale=0.8)]),
    ]


def target_slots(prefix, item_prefix, x0, y, spacing, count_label=None):
    """Three hidden target slots, each the child of the one before, so the code centres the used
    ones by moving the first. The first carries the scale; `spacing` is in the frame's points."""
    scale = 0.8
    slots = None
    for i in range(3, 0, -1):
        picture = "res/shell_goal.png" if i == 1 else "res/item_%d.png" % i
        children = [image("%s%d" % (item_prefix, i), 55, 57, picture)]
        if i == 1 and count_label:
            children.append(count_label)
        if slots:
            children.append(slots)
        pos = [x0, y] if i == 1 else [55 + spacing / scale, 55]
        slots = image("%s%d" % (prefix, i), pos[0], pos[1], K + "slot.png", visible=False, children=children)
        if i == 1:
            slots["scale"] = scale
    return [slots]


# ------------------------------------------------------------------------------------------ windows

def pop_start_game():
    fw, fh = 560, 660
    props = []
    for i in range(1, 5):
        props.append({"type": "Button", "name": "btProp%d" % i, "position": [fw / 2 + (i - 2.5) * 118, 230],
                      "normal": K + "slot.png", "touchEnabled": False,
                      "children": [frame_image("img", 55, 58, "item_%d.png" % i),
                                   digits("aLabelCnt", 84, 20, "0", scale=0.62)]})
    box = {"type": "Panel", "name": "imgTargetBox", "position": [50, 312], "size": [460, 240],
           "backgroundImage": K + "panel_inner.png",
           "children": [image("Image_34", 230, 205, WIN + "heading_goal.png")]
           + target_slots("ImgTarget", "imgitem", 136, 124, 94)
           + [text("labelTarget3", 230, 100, "0", 44, visible=False,
                   children=[text("labelTargetWord", 0, 50, "Reach a score of", 24, SOFT_INK,
                                  anchor=[0, 0.5])])]}
    children = [
        close_button("btbackInStart", fw, fh),
        {"type": "Panel", "name": "Image_31", "position": [56, fh - 70]},
        box,
        image("imgTitle", fw / 2, 350, WIN + "heading_clear.png", visible=False, zOrder=2),
        {"type": "Panel", "name": "panelProps", "position": [0, 0], "size": [fw, 300],
         "children": props + [text("labelProps", fw / 2, 294, "Your props", 22, SOFT_INK)]},
        text("labelProblem", fw / 2, 400, "", 26, [200, 60, 80], visible=False, areaSize=[440, 190],
             hAlign="center"),
        button("btHelp", 150, 96, "blue", "help", small=True),
        button("btStart", 370, 100, "green", "play"),
    ] + level_row("aLabelCheckCnt", "Image_15", fw, fh - 40)
    return root(frame("popStart", fw, fh, K + "panel_large.png", children))


def pop_target():
    fw, fh = 520, 440
    walker_place = text("labelTarget1", 60, -40, "", 20)
    children = [
        ribbon("imgTargetTitle", fw, fh, K + "title_target.png"),
        text("labelTarget3", fw / 2, 200, "0", 52, visible=False,
             children=[text("labelTargetWord", 0, 62, "Reach a score of", 26, SOFT_INK, anchor=[0, 0.5])]),
        text("labelTapHint", fw / 2, 78, "Play starts by itself in a moment.\nTap to start now.", 22, SOFT_INK,
             areaSize=[460, 60], hAlign="center"),
    ] + target_slots("ImgTarget_", "imgitem", 170, 210, 90, walker_place)
    return root(frame("popTarget", fw, fh, K + "panel_medium.png", children), name="popTargetpanel")


def pop_victory():
    fw, fh = 560, 660
    stars = []
    for i in range(1, 4):
        lift = 18 if i == 2 else 0
        stars.append({"type": "Button", "name": "imgStar%d" % i, "position": [fw / 2 + (i - 2) * 110, 440 + lift],
                      "normal": K + "icon_star_empty.png", "disabled": K + "icon_star.png", "touchEnabled": False,
                      "scale": 1.4 if i == 2 else 1.2})
    children = [
        ribbon("imgVictoryTitle", fw, fh, K + "title_victory.png"),
        close_button("btBack", fw, fh),
        image("imgLevelWord", fw / 2 - 50, 540, WIN + "word_level.png", scale=0.8),
        digits("aLabelCheckCnt", fw / 2 + 36, 542, "1",
               children=[frame_image("Image_15_0", 48, 17, "xingxing.png", scale=0.8)]),
        text("labelScoreWord", fw / 2, 378, "Score", 24, SOFT_INK),
        digits("aLabelScore", fw / 2, 340, "0", scale=1.1),
        {"type": "Panel", "name": "panelGold", "position": [fw / 2 - 95, 200], "size": [190, 64],
         "backgroundImage": K + "box_gold.png",
         "children": [digits("ALabelGoldCnt", 118, 32, "0", scale=0.8)]},
        text("labelGoldWord", fw / 2, 286, "Gold won", 22, SOFT_INK),
        button("btAgain", 150, 110, "orange", "again", small=True),
        button("btNextPoint", 370, 114, "green", "next"),
    ] + stars
    return root(frame("popVictory", fw, fh, K + "panel_large.png", children))


def pop_fail():
    fw, fh = 500, 460
    children = [
        ribbon("imgFailTitle", fw, fh, WIN + "title_failed.png"),
        close_button("backInFail", fw, fh),
        image("imgLevelWord", fw / 2 - 50, 330, WIN + "word_level.png", scale=0.8),
        digits("aLabelCheckCnt_0", fw / 2 + 36, 332, "1",
               children=[frame_image("Image_15_0", 48, 17, "xingxing.png", scale=0.8)]),
        # How far the player got: the goal's count and the score, each against its target (code).
        text("labelFailGoal", fw / 2, 262, "", 28, INK),
        text("labelFailScore", fw / 2, 218, "", 24, INK),
        text("labelFailWord", fw / 2, 168, "Have another go!", 24, SOFT_INK),
        button("btAgain", 250, 74, "orange", "retry"),
    ]
    return root(frame("popFail", fw, fh, K + "panel_medium.png", children))


def pop_setting():
    fw, fh = 520, 660

    def switch(name, knob, caption, y):
        return [image(name + "Label", 150, y, K + "caption_%s.png" % caption),
                {"type": "Button", "name": name, "position": [330, y], "normal": K + "switch_track.png",
                 "zoomScale": 0, "children": [image(knob, 0, 13.5, "UItex/setting/yingyue0.png",
                                                    anchor=[0, 0.384])]}]

    children = [
        ribbon("imgSet", fw, fh, K + "title_settings.png"),
        ribbon("imgPause", fw, fh, K + "title_paused.png", visible=False),
        close_button("btBackInSetting", fw, fh),
    ] + switch("btMusic", "imageMusic", "music", 500) + switch("btEffect", "imageEffect", "sound", 410) \
      + switch("btMotion", "imageMotion", "motion", 320) + switch("btBigText", "imageBigText", "bigtext", 230) + [
        button("btHelp", 155, 105, "blue", "help", small=True, visible=False),
        button("btHome", 365, 105, "purple", "about", small=True, visible=False),
        button("btAgain", 155, 105, "orange", "again", small=True, visible=False),
        button("btQuit", 365, 105, "red", "quit", small=True, visible=False),
    ]
    return root(frame("popSetting", fw, fh, K + "panel_medium.png", children))


def pop_help():
    fw, fh = 560, 740
    children = [
        ribbon("imgHelpTitle", fw, fh, K + "title_help.png"),
        close_button("btBack", fw, fh),
        image("imgContent", fw / 2, 395, "UItex/help/tip1.png", scale=0.94),
        {"type": "Button", "name": "btConfirm", "position": [fw / 2, 110], "normal": K + "button_green.png",
         "zoomScale": 0.05, "children": [image("imgConfirmCaption", 120, 47, "UItex/help/jixu.png")]},
    ]
    return root(frame("popHelp", fw, fh, K + "panel_large.png", children))


def pop_about():
    fw, fh = 560, 700
    rows = []
    y = 555
    defaults = [("MerryDen", "A match-3 saga game."), ("Art and sound", "Made for MerryDen."),
                ("Notices", "See THIRD_PARTY.md."), ("", ""), ("", "")]
    for i in range(1, 6):
        left, right = defaults[i - 1]
        rows.append(text("labelLeft%d" % i, 60, y, left, 26, [230, 110, 40], anchor=[0, 0.5]))
        rows.append(text("labelRight%d" % i, 60, y - 22, right, 21, INK, anchor=[0, 1], areaSize=[440, 105],
                         hAlign="left"))
        y -= 135 if i <= 2 else 40
    children = [
        ribbon("imgAboutTitle", fw, fh, K + "title_about.png"),
        close_button("btBack", fw, fh),
        button("btConfirm", fw / 2, 100, "green", "ok"),
    ] + rows
    return root(frame("popAbout", fw, fh, K + "panel_large.png", children))


def pop_confirm1():
    fw, fh = 460, 340
    children = [
        ribbon("imgSureTitle", fw, fh, K + "title_sure.png"),
        close_button("btBack", fw, fh),
        text("labelQuestion", fw / 2, 195, "Leave this level? What you have played of it will be lost.", 24, INK,
             areaSize=[380, 70], hAlign="center"),
        button("btBack2", 125, 85, "red", "no", small=True),
        button("btConfirm", 335, 85, "green", "yes", small=True),
    ]
    return root(frame("popConfirm1", fw, fh, K + "panel_small.png", children))


def pop_confirm2():
    fw, fh = 460, 160
    children = [
        image("img1", fw / 2, 90, WIN + "tip_shuffle.png"),
        image("img2", fw / 2, 90, WIN + "tip_bought.png"),
        image("img3", fw / 2, 100, WIN + "tip_noheart.png",
              children=[text("labelTip", 220, 30, "", 24, [255, 240, 170], visible=False)]),
    ]
    return root({"type": "Panel", "name": "popTip", "size": [fw, fh], "children": children}, touch=False)


def pop_free_package():
    fw, fh = 460, 460
    children = [
        ribbon("imgGiftTitle", fw, fh, K + "title_gift.png"),
        close_button("btBack", fw, fh),
        image("imgGiftRays", fw / 2, 280, K + "rays.png", scale=0.7, opacity=200),
        frame_image("imgLeft2", fw / 2, 280, "item_2.png", scale=1.4),
        image("title1", fw / 2, 175, WIN + "heading_gift3.png", visible=False),
        image("title2", fw / 2, 175, WIN + "heading_gift2.png"),
        button("btBuy", fw / 2, 95, "green", "thanks", small=True),
    ]
    return root(frame("popFreePackage", fw, fh, K + "panel_small.png", children))


def pop_store():
    fw, fh = 580, 720
    tiles = []
    names = ["Line maker", "Bomb maker", "Rainbow maker", "Free swap", "Mallet", "Shuffle"]
    for i in range(1, 7):
        col, row = (i - 1) % 3, (i - 1) // 3
        x, y = fw / 2 + (col - 1) * 172, 430 - row * 222
        tiles.append({"type": "Button", "name": "btProp_%d" % i, "position": [x, y], "tag": i,
                      "normal": WIN + "store_tile.png", "zoomScale": 0.04,
                      "children": [frame_image("propimg%d" % i, 80, 132, "item_%d_m.png" % i, scale=0.8),
                                   text("labelName%d" % i, 80, 72, names[i - 1], 18, INK),
                                   text("labelPack%d" % i, 128, 100, "x5", 20, [230, 110, 40]),
                                   image("imgCoin%d" % i, 36, 29, K + "icon_coin.png", scale=0.7),
                                   text("labelPrice%d" % i, 90, 29, "0", 22, [255, 255, 255])]})
    children = [
        ribbon("imgStoreTitle", fw, fh, K + "title_store.png"),
        close_button("btBack", fw, fh),
        {"type": "Panel", "name": "panelGold", "position": [40, fh - 182], "size": [190, 64],
         "backgroundImage": K + "box_gold.png", "children": [digits("aLabelGold", 118, 32, "0", scale=0.8)]},
        button("btHelp", fw - 135, fh - 150, "blue", "help", small=True, scale=0.8),
        text("labelStoreHint", fw / 2, 72, "Tap a bundle to buy it with gold.", 22, SOFT_INK),
    ] + tiles
    return root(frame("popStore", fw, fh, K + "panel_large.png", children))


LAYOUTS = {
    "PopStartGame": pop_start_game, "PopTarget": pop_target, "PopVictory": pop_victory, "PopFail": pop_fail,
    "PopSetting": pop_setting, "PopHelp": pop_help, "PopAbout": pop_about, "PopConfirm1": pop_confirm1,
    "PopConfirm2": pop_confirm2, "PopFreePackage": pop_free_package, "PopStore": pop_store,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, build in LAYOUTS.items():
        with open(os.path.join(OUT, name + ".ExportJson"), "w", encoding="utf-8", newline="\n") as f:
            json.dump(build(), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
