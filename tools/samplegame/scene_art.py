"""The art of the shrine, the gate and the finale, and the window icons:
object sheets, the cells of the keyframe animations, the finale's picture,
the shrine's backgrounds and the lantern icon of the window. Every image is
drawn here from plain shapes."""

import math
import random

from PIL import Image, ImageDraw

CELL = 16
INK = (44, 30, 22, 255)


def blank(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def object_sheet(draw_frame):
    """3 frames by 4 directions of 16x16 cells; an object looks the same in
    every direction, so each row repeats the three frames."""
    image = blank(CELL * 3, CELL * 4)
    d = ImageDraw.Draw(image)
    for row in range(4):
        for frame in range(3):
            draw_frame(d, frame * CELL, row * CELL, frame)
    return image


def brazier_frame(d, x0, y0, frame):
    """A stone bowl on a foot; frame 0 cold, frames 1 and 2 two shapes of
    its fire."""
    d.rectangle([x0 + 6, y0 + 11, x0 + 9, y0 + 15], fill=(96, 88, 104, 255))
    d.rectangle([x0 + 4, y0 + 14, x0 + 11, y0 + 15], fill=(80, 72, 90, 255))
    d.chord([x0 + 1, y0 + 4, x0 + 14, y0 + 13], 0, 180, fill=(120, 112, 128, 255), outline=INK)
    if frame == 0:
        d.line([x0 + 4, y0 + 8, x0 + 11, y0 + 8], fill=(60, 56, 64, 255))
        return
    tip = 1 if frame == 1 else 2
    d.polygon([(x0 + 3, y0 + 8), (x0 + 6, y0 + tip + 1), (x0 + 8, y0 + 5), (x0 + 10, y0 + tip),
               (x0 + 12, y0 + 8)], fill=(255, 128, 32, 255))
    d.polygon([(x0 + 5, y0 + 8), (x0 + 7, y0 + 4), (x0 + 9, y0 + 5), (x0 + 10, y0 + 8)], fill=(255, 230, 120, 255))


def gate_frame(d, x0, y0, frame):
    """A wooden gate with an iron band; frame 2 stands ajar."""
    wood, dark = (132, 88, 48, 255), (86, 56, 30, 255)
    if frame == 2:
        d.rectangle([x0, y0, x0 + 3, y0 + 15], fill=wood, outline=dark)
        d.rectangle([x0 + 12, y0, x0 + 15, y0 + 15], fill=wood, outline=dark)
        return
    d.rectangle([x0, y0, x0 + 15, y0 + 15], fill=wood, outline=dark)
    for x in (x0 + 4, x0 + 8, x0 + 12):
        d.line([x, y0 + 1, x, y0 + 14], fill=dark)
    d.line([x0, y0 + 5, x0 + 15, y0 + 5], fill=(60, 60, 70, 255), width=2)
    d.line([x0, y0 + 11, x0 + 15, y0 + 11], fill=(60, 60, 70, 255), width=2)


def flame_cells():
    """The flame of the lantern and the brazier: 4 cells of 16x16."""
    image = blank(CELL * 4, CELL)
    d = ImageDraw.Draw(image)
    for i in range(4):
        x0 = i * CELL
        lean = (-1, 0, 1, 0)[i]
        d.polygon([(x0 + 3, 15), (x0 + 7 + lean, 2 + i % 2), (x0 + 12, 15)], fill=(255, 110, 30, 200))
        d.polygon([(x0 + 5, 15), (x0 + 8 + lean, 6 + i % 2), (x0 + 10, 15)], fill=(255, 220, 110, 230))
    return image


def spark_cells():
    """Sparks of the burst: 4 cells of 8x8, a star that turns."""
    image = blank(32, 8)
    d = ImageDraw.Draw(image)
    for i in range(4):
        x0 = i * 8
        a = i * math.pi / 8
        for k in range(4):
            b = a + k * math.pi / 2
            d.line([x0 + 3.5, 3.5, x0 + 3.5 + 3 * math.cos(b), 3.5 + 3 * math.sin(b)], fill=(255, 240, 160, 255))
        d.point([(x0 + 3, 3), (x0 + 4, 4)], fill=(255, 255, 255, 255))
    return image


def gradient(size, stops):
    """A vertical gradient through (position 0..1, colour) stops."""
    w, h = size
    image = blank(w, h)
    d = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                u = (t - t0) / max(1e-9, t1 - t0)
                d.line([0, y, w - 1, y], fill=tuple(round(a + (b - a) * u) for a, b in zip(c0, c1)) + (255,))
                break
    return image


def night_sky():
    """The shrine's sky behind its open rows, as big as the room."""
    image = gradient((192, 144), [(0, (10, 14, 40)), (0.3, (30, 36, 80)), (1, (20, 20, 36))])
    d = ImageDraw.Draw(image)
    stars = random.Random(5)
    for _ in range(40):
        x, y = stars.randrange(192), stars.randrange(30)
        d.point([(x, y)], fill=(230, 230, 255, 255))
    d.ellipse([150, 4, 162, 16], fill=(240, 236, 210, 255))
    return image


def dawn_sky():
    image = gradient((192, 144), [(0, (250, 170, 110)), (0.25, (255, 214, 150)), (1, (120, 90, 80))])
    d = ImageDraw.Draw(image)
    d.ellipse([20, 18, 44, 42], fill=(255, 244, 200, 255))
    return image


def dawn_picture():
    """The finale's banner behind "The path is lit": 160x40, gold on dusk."""
    image = gradient((160, 40), [(0, (60, 40, 90)), (1, (160, 90, 60))])
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, 159, 39], radius=6, outline=(255, 210, 110, 255), width=2)
    for x in range(8, 152, 12):
        d.point([(x, 5), (x + 6, 34)], fill=(255, 230, 150, 255))
    return image


def window_icon(size):
    """The lantern of the title picture, for the window's icon."""
    image = blank(size, size)
    d = ImageDraw.Draw(image)
    s = size / 16
    d.ellipse([0, 1 * s, 16 * s - 1, 16 * s - 1], fill=(255, 214, 110, 80))
    d.rectangle([5 * s, 1 * s, 11 * s - 1, 3 * s - 1], fill=INK)
    d.rounded_rectangle([4 * s, 3 * s, 12 * s - 1, 14 * s - 1], radius=max(1, round(s)), fill=INK)
    d.rounded_rectangle([5 * s, 4 * s, 11 * s - 1, 13 * s - 1], radius=max(1, round(s / 2)), fill=(255, 206, 90, 255))
    d.polygon([(8 * s, 5 * s), (10 * s, 9 * s), (8 * s, 12 * s), (6 * s, 9 * s)], fill=(255, 120, 40, 255))
    d.rectangle([3 * s, 14 * s, 13 * s - 1, 15 * s - 1], fill=INK)
    return image


def images(png, character_sheet):
    """The art by archive path, each encoded with `png`; `character_sheet`
    draws a person's sheet from a body and a head colour."""
    art = {
        "images/characters/keeper_16_16.png": character_sheet((70, 90, 120), (236, 210, 180)),
        "images/characters/brazier_16_16.png": png(object_sheet(brazier_frame)),
        "images/characters/gate_16_16.png": png(object_sheet(gate_frame)),
        "images/animations/flame_16_16_loop.png": png(flame_cells()),
        "images/animations/spark_8_8.png": png(spark_cells()),
        "images/backgrounds/night.png": png(night_sky()),
        "images/backgrounds/dawn.png": png(dawn_sky()),
        "images/pictures/dawn.png": png(dawn_picture()),
    }
    for size in (64, 32, 16):
        art[f"meta/icons/icon_{size}x{size}.png"] = png(window_icon(size))
    return art
