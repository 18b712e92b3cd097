#!/usr/bin/python3
"""Draws the runtime's built-in interface images and writes them, as PNG
files, into a C++ source that compiles them into the program.

    draw_images.py OUT.cpp [PNG_FOLDER]

The artwork is ours, made of plain shapes and a small block font of our
own; PNG_FOLDER, when given, also receives the files for viewing."""

import io
import math
import os
import sys

from PIL import Image, ImageDraw

# A 5 x 7 block font: the letters the artwork spells.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
}


def text_width(text, cell):
    return (len(text) * 6 - 1) * cell


def draw_text(draw, text, x, y, cell, fill, rounded=True):
    """Block letters whose pixels are squares of `cell` pixels."""
    for i, ch in enumerate(text):
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    x0 = x + (i * 6 + col) * cell
                    y0 = y + row * cell
                    box = [x0, y0, x0 + cell - 1, y0 + cell - 1]
                    if rounded and cell >= 6:
                        draw.rounded_rectangle(box, radius=cell // 4, fill=fill)
                    else:
                        draw.rectangle(box, fill=fill)


def vertical_gradient(w, h, top, bottom):
    img = Image.new("RGBA", (w, h))
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / (h - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
        draw.line([(0, y), (w, y)], fill=c)
    return img


def splash_quorvane():
    w, h = 1920, 1080
    img = vertical_gradient(w, h, (18, 24, 48), (44, 30, 70))
    draw = ImageDraw.Draw(img)
    cx, cy = w // 2, 430
    # The emblem: a ring with a tail, and a wave inside.
    draw.ellipse([cx - 190, cy - 190, cx + 190, cy + 190], outline=(240, 196, 92, 255), width=36)
    draw.polygon([(cx + 90, cy + 120), (cx + 230, cy + 260), (cx + 180, cy + 290), (cx + 50, cy + 160)],
                 fill=(240, 196, 92, 255))
    points = [(cx - 130 + i * 4, cy + 40 * math.sin(i / 10.0)) for i in range(66)]
    draw.line(points, fill=(120, 200, 230, 255), width=22)
    word = "QUORVANE"
    cell = 18
    draw_text(draw, word, (w - text_width(word, cell)) // 2, 760, cell, (236, 236, 244, 255))
    return img


def splash_veskel():
    w, h = 1920, 1080
    img = Image.new("RGBA", (w, h), (12, 12, 14, 255))
    draw = ImageDraw.Draw(img)
    cx, cy = w // 2, 420
    # The engine's mark: three stacked chevrons.
    for i, colour in enumerate([(90, 210, 160, 255), (60, 170, 200, 255), (70, 110, 220, 255)]):
        y = cy - 150 + i * 110
        draw.polygon([(cx - 220, y), (cx, y + 160), (cx + 220, y), (cx + 220, y + 50), (cx, y + 210),
                      (cx - 220, y + 50)], fill=colour)
    word = "VESKEL"
    cell = 22
    draw_text(draw, word, (w - text_width(word, cell)) // 2, 780, cell, (250, 250, 250, 255))
    return img


def loading():
    """Eight 16 x 16 frames: a dot running round a ring."""
    img = Image.new("RGBA", (128, 16), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for frame in range(8):
        ox = frame * 16
        for k in range(8):
            a = (k / 8) * 2 * math.pi - math.pi / 2
            x, y = ox + 8 + 5 * math.cos(a), 8 + 5 * math.sin(a)
            alpha = 255 if k == frame else 80
            draw.ellipse([x - 1.6, y - 1.6, x + 1.6, y + 1.6], fill=(255, 255, 255, alpha))
    return img


def arrow(left):
    img = Image.new("RGBA", (15, 28), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    points = [(13, 1), (1, 14), (13, 26)] if left else [(1, 1), (13, 14), (1, 26)]
    draw.polygon(points, fill=(255, 255, 255, 255))
    return img


def close(pressed):
    img = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse([1, 1, 38, 38], fill=(90, 90, 96, 255) if pressed else (50, 50, 56, 230))
    colour = (255, 210, 120, 255) if pressed else (255, 255, 255, 255)
    draw.line([(12, 12), (27, 27)], fill=colour, width=4)
    draw.line([(12, 27), (27, 12)], fill=colour, width=4)
    return img


def gear(size, pressed):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    colour = (255, 200, 90, 255) if pressed else (255, 255, 255, 255)
    c = (size - 1) / 2
    for k in range(8):
        a = k * math.pi / 4
        x, y = c + (size * 0.4) * math.cos(a), c + (size * 0.4) * math.sin(a)
        draw.ellipse([x - size * 0.1, y - size * 0.1, x + size * 0.1, y + size * 0.1], fill=colour)
    r = size * 0.32
    draw.ellipse([c - r, c - r, c + r, c + r], fill=colour)
    r = size * 0.12
    draw.ellipse([c - r, c - r, c + r, c + r], fill=(0, 0, 0, 0))
    return img


def more_games(pressed):
    img = Image.new("RGBA", (17, 17), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    colour = (255, 200, 90, 255) if pressed else (255, 255, 255, 255)
    for x0, y0 in [(1, 1), (9, 1), (1, 9), (9, 9)]:
        draw.rounded_rectangle([x0, y0, x0 + 6, y0 + 6], radius=2, fill=colour)
    return img


def menu(kind, pressed):
    img = Image.new("RGBA", (18, 18), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    colour = (255, 200, 90, 255) if pressed else (255, 255, 255, 255)
    if kind == "home":
        draw.polygon([(9, 1), (17, 8), (1, 8)], fill=colour)
        draw.rectangle([4, 8, 13, 16], fill=colour)
        draw.rectangle([7, 11, 10, 16], fill=(0, 0, 0, 0))
    elif kind == "camera":
        draw.rounded_rectangle([1, 5, 16, 15], radius=2, fill=colour)
        draw.rectangle([6, 2, 11, 5], fill=colour)
        draw.ellipse([5, 6, 12, 13], fill=(0, 0, 0, 0))
        draw.ellipse([7, 8, 10, 11], fill=colour)
    else:
        return gear(18, pressed)
    return img


def warning_header_bg():
    img = vertical_gradient(540, 120, (150, 40, 40), (90, 20, 24))
    draw = ImageDraw.Draw(img)
    for x in range(-120, 540, 40):
        draw.polygon([(x, 119), (x + 20, 119), (x + 140, 0), (x + 120, 0)], fill=(255, 255, 255, 28))
    return img


def key_cap(pressed):
    img = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    drop = 3 if pressed else 0
    draw.rounded_rectangle([4, 8, 43, 45], radius=7, fill=(120, 120, 128, 255))
    draw.rounded_rectangle([4, 3 + drop, 43, 40 + drop], radius=7, fill=(236, 236, 240, 255))
    return img, drop


def keyboard_cancel(pressed):
    img, drop = key_cap(pressed)
    draw = ImageDraw.Draw(img)
    draw_text(draw, "X", 19, 14 + drop, 2, (40, 40, 48, 255), rounded=False)
    return img


def face_buttons(which, pressed, mark):
    """The four face buttons, `which` ("bottom" or "right") lit, with the
    pad maker's sign on it."""
    img = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    spots = {"top": (24, 10), "left": (10, 24), "right": (38, 24), "bottom": (24, 38)}
    for name, (x, y) in spots.items():
        lit = name == which
        r = 8 if lit else 6
        if lit:
            fill = (255, 200, 90, 255) if pressed else (255, 255, 255, 255)
        else:
            fill = (150, 150, 160, 200)
        draw.ellipse([x - r, y - r, x + r, y + r], fill=fill)
        if lit:
            ink = (30, 30, 36, 255)
            if mark == "ps" and which == "bottom":
                draw.line([(x - 4, y - 4), (x + 4, y + 4)], fill=ink, width=2)
                draw.line([(x - 4, y + 4), (x + 4, y - 4)], fill=ink, width=2)
            elif mark == "ps":
                draw.ellipse([x - 4, y - 4, x + 4, y + 4], outline=ink, width=2)
            elif mark == "xb":
                draw_text(draw, "A" if which == "bottom" else "B", x - 2, y - 3, 1, ink,
                          rounded=False)
    return img


def images():
    out = {
        "splash_quorvane": splash_quorvane(),
        "splash_veskel": splash_veskel(),
        "loading": loading(),
        "arrow_left": arrow(True),
        "arrow_right": arrow(False),
        "close": close(False),
        "close_on": close(True),
        "icon_settings": gear(12, False),
        "icon_settings_on": gear(12, True),
        "icon_moregames": more_games(False),
        "icon_moregames_on": more_games(True),
        "warning_header_bg": warning_header_bg(),
        "keyboard_cancel": keyboard_cancel(False),
        "keyboard_cancel_pressed": keyboard_cancel(True),
    }
    for kind in ("home", "camera", "settings"):
        out["menu_" + kind] = menu(kind, False)
        out["menu_" + kind + "_on"] = menu(kind, True)
    for prefix, mark in (("", ""), ("ps", "ps"), ("xb", "xb")):
        for which in ("bottom", "right"):
            out[prefix + "gamepad_" + which] = face_buttons(which, False, mark)
            out[prefix + "gamepad_" + which + "_pressed"] = face_buttons(which, True, mark)
    return out


def main():
    target = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else None
    lines = [
        "// Generated by draw_images.py: the built-in images as PNG files.",
        '#include "internal/assets/embedded/files.h"',
        "",
        "namespace embedded {",
        "namespace {",
    ]
    entries = []
    for i, (name, img) in enumerate(sorted(images().items())):
        buf = io.BytesIO()
        img.save(buf, format="PNG", optimize=True)
        data = buf.getvalue()
        if folder:
            with open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(data)
        lines.append("const unsigned char file%d[] = {" % i)
        for k in range(0, len(data), 24):
            lines.append("    " + ",".join(str(b) for b in data[k:k + 24]) + ",")
        lines.append("};")
        entries.append('    {"images/%s.png", {file%d, sizeof file%d}},' % (name, i, i))
    lines += ["}  // namespace", "", "const File Files[] = {"] + entries + ["};", "",
              "const size_t FileCount = sizeof Files / sizeof Files[0];", "", "}  // namespace embedded", ""]
    text = "\n".join(lines)
    old = None
    if os.path.exists(target):
        with open(target) as f:
            old = f.read()
    if old != text:
        with open(target, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
