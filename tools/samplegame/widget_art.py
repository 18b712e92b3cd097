"""The sample game's interface art: the frames, buttons and panels that the
portrait widgets draw from the game's archive ("system/common", "system/footer",
"system/itempreview", "system/minigame"), the title picture and the item icons.

Every image is drawn here from plain shapes, at the size the widget layout
expects in units (the widgets draw each at three times its size)."""

from PIL import Image, ImageDraw

INK = (44, 30, 22, 255)
CREAM = (246, 232, 200, 255)
PAPER = (232, 214, 176, 255)
WOOD = (120, 78, 44, 255)
WOOD_DARK = (84, 52, 30, 255)
GOLD = (236, 186, 70, 255)
NIGHT = (28, 30, 52, 235)
CLEAR = (0, 0, 0, 0)

# A 5 x 7 block font for the title.
LETTERS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    " ": ["00000"] * 7,
}


def blank(w, h):
    return Image.new("RGBA", (w, h), CLEAR)


def frame(border, fill):
    """A 12 x 12 nine-patch source: parts of 4 with a rounded border."""
    img = blank(12, 12)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 11, 11], radius=3, fill=border)
    d.rounded_rectangle([1, 1, 10, 10], radius=2, fill=fill)
    return img


def cancel(pressed):
    img = blank(14, 14)
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 13, 13], fill=GOLD if pressed else WOOD_DARK)
    d.ellipse([1, 1, 12, 12], fill=(150, 60, 50, 255) if pressed else (190, 70, 56, 255))
    for i in range(6):
        d.point([(4 + i, 4 + i), (9 - i, 4 + i)], fill=CREAM)
    return img


def title_footer():
    """The band under the title screen's buttons: 192 pixels high."""
    img = blank(160, 192)
    d = ImageDraw.Draw(img)
    for y in range(192):
        t = y / 191
        d.line([(0, y), (159, y)], fill=(round(30 + 30 * t), round(22 + 16 * t), round(40 - 10 * t), 220))
    d.line([(0, 0), (159, 0)], fill=GOLD, width=2)
    for x in range(0, 160, 16):
        d.ellipse([x + 6, 10, x + 9, 13], fill=(236, 186, 70, 160))
    return img


def panel():
    """The inventory bar's panel, from 7 units left of the bar and as high as
    the bar of a tall screen (49 units; a short one shows its top 33)."""
    img = blank(174, 49)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 173, 48], fill=PAPER)
    d.rectangle([0, 0, 173, 2], fill=WOOD)
    d.line([(0, 3), (173, 3)], fill=WOOD_DARK)
    for x in range(4, 174, 10):
        d.point([(x, 30), (x + 5, 40)], fill=(214, 192, 150, 255))
    return img


def button(kind, state):
    """The info and back buttons at the bar's corner, 32 x 24."""
    img = blank(32, 24)
    d = ImageDraw.Draw(img)
    fills = {"off": (92, 132, 96, 255), "on": (62, 96, 66, 255), "disabled": (110, 104, 96, 255)}
    drop = 1 if state == "on" else 0
    d.rounded_rectangle([1, 2, 30, 23], radius=5, fill=WOOD_DARK)
    d.rounded_rectangle([1, 1 + drop, 30, 21 + drop], radius=5, fill=fills[state])
    if kind == "back":
        d.polygon([(6, 11 + drop), (14, 5 + drop), (14, 17 + drop)], fill=CREAM)
        d.rectangle([14, 9 + drop, 25, 13 + drop], fill=CREAM)
    else:
        # The place the active item's icon is drawn over.
        d.rounded_rectangle([9, 6 + drop, 26, 20 + drop], radius=3, fill=(255, 255, 255, 50))
    return img


def strip_background():
    img = blank(130, 22)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 129, 21], radius=4, fill=(64, 40, 24, 255))
    return img


def strip_mask():
    """Covers the strip's ends outside the six visible slots. It is drawn
    34 units right of the bar, and the panel ends 167 units right of it:
    the cover's right end stops at the panel's edge."""
    img = blank(133, 22)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 4, 21], fill=PAPER)
    d.rectangle([125, 0, 132, 21], fill=PAPER)
    d.line([(4, 0), (4, 21)], fill=WOOD_DARK)
    d.line([(125, 0), (125, 21)], fill=WOOD_DARK)
    return img


def holder(border):
    img = blank(18, 18)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 17, 17], radius=3, fill=border)
    d.rounded_rectangle([1, 1, 16, 16], radius=2, fill=PAPER)
    return img


def dot(on):
    img = blank(4, 4)
    ImageDraw.Draw(img).ellipse([0, 0, 3, 3], fill=GOLD if on else (90, 64, 40, 255))
    return img


def details():
    """The item preview's frame: the popup draws the item's box, its close
    button and its action button on it, and no title (an item's name and
    description are its own commands' messages), so it has no title rule."""
    img = blank(147, 113)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 146, 112], radius=6, fill=WOOD_DARK)
    d.rounded_rectangle([2, 2, 144, 110], radius=5, fill=CREAM)
    return img


def preview_box():
    img = blank(54, 54)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 53, 53], radius=4, fill=(170, 130, 84, 255))
    d.rounded_rectangle([2, 2, 51, 51], radius=3, fill=(250, 244, 228, 255))
    return img


def action_button(pressed):
    img = blank(54, 16)
    d = ImageDraw.Draw(img)
    drop = 1 if pressed else 0
    d.rounded_rectangle([0, 1, 53, 15], radius=4, fill=WOOD_DARK)
    d.rounded_rectangle([0, drop, 53, 14 + drop], radius=4, fill=(60, 110, 70, 255) if pressed else (80, 140, 90, 255))
    return img


def token():
    img = blank(8, 8)
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 7, 7], fill=(200, 140, 30, 255))
    d.ellipse([1, 1, 6, 6], fill=GOLD)
    d.line([(3, 2), (3, 5)], fill=(255, 240, 180, 255))
    return img


def actor_frame(img, ox, bounce, glow, arms_up):
    """A lantern keeper, 24 x 24, at ox in a row of frames."""
    d = ImageDraw.Draw(img)
    y = 2 - bounce
    if glow:
        d.ellipse([ox + 2, y, ox + 21, y + 19], fill=(255, 220, 120, 90))
    d.rounded_rectangle([ox + 6, y + 10, ox + 17, y + 21], radius=3, fill=(70, 100, 170, 255))
    d.ellipse([ox + 7, y + 2, ox + 16, y + 11], fill=(250, 214, 176, 255))
    d.rectangle([ox + 7, y + 2, ox + 16, y + 4], fill=(90, 60, 40, 255))
    d.point([(ox + 10, y + 7), (ox + 13, y + 7)], fill=INK)
    if arms_up:
        d.line([(ox + 6, y + 12), (ox + 2, y + 6)], fill=(70, 100, 170, 255), width=2)
        d.line([(ox + 17, y + 12), (ox + 21, y + 6)], fill=(70, 100, 170, 255), width=2)
    else:
        d.line([(ox + 6, y + 13), (ox + 3, y + 18)], fill=(70, 100, 170, 255), width=2)
        d.line([(ox + 17, y + 13), (ox + 20, y + 18)], fill=(70, 100, 170, 255), width=2)
    d.rectangle([ox + 8, y + 21, ox + 10, 23], fill=INK)
    d.rectangle([ox + 13, y + 21, ox + 15, 23], fill=INK)


def actor(glow):
    img = blank(96, 24)
    for frame_index, bounce in enumerate((0, 1, 2, 1)):
        actor_frame(img, 24 * frame_index, bounce, glow, False)
    return img


def actor_collect():
    img = blank(24, 24)
    actor_frame(img, 0, 2, True, True)
    return img


def block_text(d, text, x, y, cell, fill):
    for i, ch in enumerate(text):
        for row, bits in enumerate(LETTERS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    x0, y0 = x + (i * 6 + col) * cell, y + row * cell
                    d.rectangle([x0, y0, x0 + cell - 1, y0 + cell - 1], fill=fill)


def title():
    """The title picture, drawn unscaled: a lantern over the game's name."""
    img = blank(420, 300)
    d = ImageDraw.Draw(img)
    cx = 210
    for r, alpha in ((78, 40), (60, 60), (44, 80)):
        d.ellipse([cx - r, 86 - r, cx + r, 86 + r], fill=(255, 214, 110, alpha))
    d.arc([cx - 14, 6, cx + 14, 34], 180, 360, fill=INK, width=5)
    d.rectangle([cx - 24, 26, cx + 23, 36], fill=INK)
    d.rounded_rectangle([cx - 30, 36, cx + 29, 136], radius=10, fill=INK)
    d.rounded_rectangle([cx - 24, 42, cx + 23, 130], radius=7, fill=(255, 206, 90, 255))
    d.line([(cx, 42), (cx, 130)], fill=INK, width=3)
    d.line([(cx - 24, 86), (cx + 23, 86)], fill=INK, width=3)
    d.polygon([(cx, 58), (cx + 12, 92), (cx, 114), (cx - 12, 92)], fill=(255, 120, 40, 255))
    d.polygon([(cx, 76), (cx + 6, 94), (cx, 106), (cx - 6, 94)], fill=(255, 236, 150, 255))
    d.rectangle([cx - 34, 136, cx + 33, 146], fill=INK)
    for word, y in (("LANTERN", 170), ("PATH", 232)):
        cell = 7
        width = (len(word) * 6 - 1) * cell
        block_text(d, word, cx - width // 2 + 4, y + 4, cell, INK)
        block_text(d, word, cx - width // 2, y, cell, CREAM)
    return img


def icon(kind):
    """A 16 x 16 item icon."""
    img = blank(16, 16)
    d = ImageDraw.Draw(img)
    if kind == "match":
        d.line([(4, 13), (11, 4)], fill=(214, 176, 110, 255), width=2)
        d.ellipse([9, 1, 13, 5], fill=(210, 50, 40, 255))
    elif kind == "oil":
        d.rectangle([6, 1, 9, 3], fill=INK)
        d.polygon([(5, 4), (10, 4), (13, 9), (13, 14), (2, 14), (2, 9)], fill=(70, 110, 60, 255))
        d.rectangle([4, 8, 11, 12], fill=(230, 200, 90, 255))
    else:
        d.line([(7, 15), (8, 7)], fill=(130, 84, 44, 255), width=3)
        d.polygon([(8, 0), (12, 5), (8, 8), (4, 5)], fill=(255, 140, 30, 255))
        d.polygon([(8, 3), (10, 5), (8, 7), (6, 5)], fill=(255, 230, 120, 255))
    return img


def images(png):
    """The art by archive path, each encoded with `png`."""
    art = {
        "system/common/9patch_frame_off.png": frame(WOOD_DARK, NIGHT),
        "system/common/9patch_frame_on.png": frame(GOLD, (70, 64, 96, 240)),
        "system/common/cancel_off.png": cancel(False),
        "system/common/cancel_on.png": cancel(True),
        "system/common/title_footer.png": title_footer(),
        "system/footer/panel.png": panel(),
        "system/footer/info_button_off.png": button("info", "off"),
        "system/footer/info_button_on.png": button("info", "on"),
        "system/footer/info_button_disabled.png": button("info", "disabled"),
        "system/footer/back_button.png": button("back", "off"),
        "system/footer/back_button_on.png": button("back", "on"),
        "system/footer/inventory_bg.png": strip_background(),
        "system/footer/inventory_mask.png": strip_mask(),
        "system/footer/item_holder.png": holder((170, 130, 84, 255)),
        "system/footer/item_holder_active.png": holder(GOLD),
        "system/footer/item_holder_selected.png": holder((90, 170, 220, 255)),
        "system/footer/dot_on.png": dot(True),
        "system/footer/dot_off.png": dot(False),
        "system/itempreview/details.png": details(),
        "system/itempreview/preview_box.png": preview_box(),
        "system/itempreview/cancel_off.png": cancel(False),
        "system/itempreview/cancel_on.png": cancel(True),
        "system/itempreview/action_button_off.png": action_button(False),
        "system/itempreview/action_button_on.png": action_button(True),
        "system/minigame/token.png": token(),
        "system/minigame/actor.png": actor(False),
        "system/minigame/actorBoost.png": actor(True),
        "system/minigame/actorCollect.png": actor_collect(),
        "titles/title.png": title(),
    }
    for kind in ("match", "oil", "torch"):
        art[f"icons/{kind}.png"] = icon(kind)
    return {"images/" + path: png(img) for path, img in art.items()}


if __name__ == "__main__":
    # widget_art.py FOLDER: writes the pictures there for viewing.
    import os
    import sys

    for path, img in images(lambda picture: picture).items():
        img.save(os.path.join(sys.argv[1], path.replace("/", "_")))
