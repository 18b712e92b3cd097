#!/usr/bin/python3
"""Builds the sample game's data files from its readable sources.

    /usr/bin/python3 tools/samplegame/build.py games/sample OUT_DIR

writes OUT_DIR/project.msgpack and OUT_DIR/assets.msgpack. It uses
python3-msgpack and python3-pil only, so the files are written by an encoder
independent of the player's own.

Sources (games/sample/):
  game.json      the game record; "maps" lists the map files
  texts.json     text name -> {language tag: text}; anywhere in the sources a
                 string "@name" stands for that text's id, "@@name" for the
                 same id in its 36-character text form (the records that
                 read ids as text: text pictures, table cells of "uuid")
  tileset.json   the tile cells with colour, pattern and passage type, and
                 the auto-tiles (a legend name drawn from its neighbours)
  maps/*.json    a map with rooms; a room's "layers" are rows of characters
                 looked up in the map's "legend" (tile cell names), its
                 "passageTypeOverrides" rows of digits (0 and 1 leave the
                 tiles' own passage types to decide, 2 blocks); a room
                 given as a file name is read from that file, beside the
                 map's; page commands given as a file name likewise, beside
                 the file of the room
  commonevents/  command lists of the common events that name a file
  animations/    the keyframe animations, packed as they are (those in
                 backgrounds/ and foregrounds/ are rooms' ground animations)
  shaders/*.go   custom shaders in the engine's shading language, taken as
                 they are
The art (tiles, character sheets, the tap marker, the message windows,
pictures) is made here, the widgets' interface art, the title picture and
the item icons in widget_art.py, the shrine's and the finale's art and the
window icons in scene_art.py, the music and the sound effects in
sound_art.py (through oggenc and lame); no image or sound is kept in the
repository.
"""

import io
import json
import math
import os
import sys
import uuid
import wave

import msgpack
from PIL import Image, ImageDraw

import scene_art
import sound_art
import widget_art

CELL = 16
INK = (64, 52, 40, 255)
PAPER = (252, 248, 236, 255)
CELLS_PER_ROW = 10
TILESET_ID = 1
TEXT_NAMESPACE = uuid.UUID("6f1c2a52-7d0e-4a57-9a8e-2b6c1f0d3e11")


def text_id(name):
    return uuid.uuid5(TEXT_NAMESPACE, name).bytes


class Builder:
    def __init__(self, source):
        self.source = source
        self.texts = self.load("texts.json")
        self.tileset = self.load("tileset.json")

    def load(self, relative):
        with open(os.path.join(self.source, relative), encoding="utf-8") as f:
            return json.load(f)

    # ---- project ----

    def resolve(self, value, where):
        """Replaces "@name" texts by text ids, recursively."""
        if isinstance(value, str) and value.startswith("@"):
            name = value.lstrip("@")
            if name not in self.texts:
                raise SystemExit(f"samplegame: unknown text {value!r} in {where}")
            if value.startswith("@@"):
                return str(uuid.UUID(bytes=text_id(name)))
            return text_id(name)
        if isinstance(value, list):
            return [self.resolve(v, where) for v in value]
        if isinstance(value, dict):
            return {k: self.resolve(v, where) for k, v in value.items()}
        return value

    def command(self, c):
        args = c.get("args")
        if c["name"] == "set_route":
            # The route's steps are commands of their own.
            args = dict(args, commands=self.commands(args.get("commands", [])))
        return {
            "name": c["name"],
            "args": args,
            "branches": [[self.command(b) for b in branch] for branch in c.get("branches", [])],
            "isFolded": False,
        }

    def commands(self, cs, folder=""):
        """A command list, or the list in the file `cs` names in `folder`."""
        if isinstance(cs, str):
            relative = os.path.join(folder, cs)
            cs = self.resolve(self.load(relative), relative)
        return [self.command(c) for c in cs]

    def page(self, p, folder):
        page = dict(p)
        page["commands"] = self.commands(p.get("commands", []), folder)
        if p.get("route"):
            route = dict(p["route"])
            route["commands"] = self.commands(route.get("commands", []))
            page["route"] = route
        return page

    def tile_word(self, cell_name):
        if cell_name is None:
            return 0
        cell = self.tileset["cells"][cell_name]
        return TILESET_ID | cell["row"] << 15 | cell["col"] << 23

    def auto_tile_word(self, layer, x, y):
        """The quarter values of an auto-tile from the tiles of the same
        legend character around it: per quarter, 2 an outer corner, 4 an
        edge along x, 5 an edge along y, 1 an inner corner, 3 the inside."""
        ch = layer[y][x]
        same = lambda i, j: 0 <= j < len(layer) and 0 <= i < len(layer[j]) and layer[j][i] == ch
        word = 0
        for quarter, shift in enumerate((24, 21, 18, 15)):
            dx, dy = (-1 if quarter % 2 == 0 else 1), (-1 if quarter < 2 else 1)
            vertical, horizontal, diagonal = same(x, y + dy), same(x + dx, y), same(x + dx, y + dy)
            if not vertical and not horizontal:
                value = 2
            elif not vertical:
                value = 4
            elif not horizontal:
                value = 5
            else:
                value = 3 if diagonal else 1
            word |= value << shift
        return word

    def layer_word(self, layer, x, y, legend):
        name = legend[layer[y][x]]
        auto = self.tileset.get("autoTiles", {}).get(name)
        if auto is not None:
            return auto["id"] | self.auto_tile_word(layer, x, y)
        return self.tile_word(name)

    @staticmethod
    def overrides(r, width, height, where):
        """The room's passage-type overrides, rows of digits, as the list
        indexed x + y * width. A room with none lets every tile be walked on
        whatever its tiles' passage types, so a room whose walls and water
        must block gives overrides, of 0 where the tiles decide."""
        rows = r["passageTypeOverrides"]
        if len(rows) != height or any(len(row) != width or set(row) - set("012") for row in rows):
            raise SystemExit(f"samplegame: {where}: room {r['id']}: passageTypeOverrides must be {width}x{height}"
                             " rows of 0, 1 and 2")
        return [int(c) for row in rows for c in row]

    def room(self, r, legend, where):
        folder = os.path.dirname(where)
        if isinstance(r, str):
            where = os.path.join(folder, r)
            folder = os.path.dirname(where)
            r = self.load(where)
        room = {k: v for k, v in r.items() if k != "layers"}
        width, height = r.get("width", 0) or 10, r.get("height", 0) or 22
        tiles = []
        for layer in r["layers"]:
            if not layer:
                tiles.append([])
                continue
            if len(layer) != height or any(len(row) != width for row in layer):
                raise SystemExit(f"samplegame: {where}: room {r['id']}: a layer must be {width}x{height}")
            tiles.append([self.layer_word(layer, x, y, legend) for y in range(height) for x in range(width)])
        room["tiles"] = tiles
        if r.get("passageTypeOverrides"):
            room["passageTypeOverrides"] = self.overrides(r, width, height, where)
        room["events"] = [
            {"id": e["id"], "x": e["x"], "y": e["y"], "pages": [self.page(p, folder) for p in e["pages"]]}
            for e in r.get("events", [])
        ]
        return room

    def map(self, relative):
        m = self.load(relative)
        return {
            "id": m["id"],
            "name": m["name"],
            "rooms": [self.room(r, m["legend"], relative) for r in m["rooms"]],
        }

    def project(self):
        g = self.resolve(self.load("game.json"), "game.json")
        game = {
            "gameKey": g["gameKey"],
            "maps": [self.resolve(self.map(path), path) for path in g["maps"]],
            "texts": {text_id(name): {"data": langs} for name, langs in self.texts.items()},
            "tables": g["tables"],
            "tileSets": g["tileSets"],
            "audios": g["audios"],
            "hints": [{"id": h["id"], "commands": self.commands(h["commands"])} for h in g["hints"]],
            "items": [dict(i, commands=self.commands(i["commands"])) for i in g["items"]],
            "combines": [dict(c, commands=self.commands(c["commands"])) for c in g["combines"]],
            "commonEvents": [dict(c, commands=self.commands(c["commands"])) for c in g["commonEvents"]],
            "system": g["system"],
            "messageStyles": g["messageStyles"],
            "version": g["gameVersion"],
            "credits": g["credits"],
        }
        return msgpack.packb({"version": g["version"], "data": game}, use_bin_type=True)

    # ---- assets ----

    def tileset_image(self):
        image = Image.new("RGBA", (CELL * CELLS_PER_ROW, CELL * CELLS_PER_ROW), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        passages = [0] * (CELLS_PER_ROW * CELLS_PER_ROW)
        for cell in self.tileset["cells"].values():
            x0, y0 = cell["col"] * CELL, cell["row"] * CELL
            color = tuple(cell["color"])
            dark = tuple(max(0, c - 40) for c in color)
            draw.rectangle([x0, y0, x0 + CELL - 1, y0 + CELL - 1], fill=color + (255,))
            pattern = cell.get("pattern")
            if pattern == "bricks":
                for y in range(y0 + 3, y0 + CELL, 4):
                    draw.line([x0, y, x0 + CELL - 1, y], fill=dark)
            elif pattern == "waves":
                for y in range(y0 + 4, y0 + CELL, 6):
                    draw.line([x0 + 2, y, x0 + 6, y - 1, x0 + 10, y, x0 + 14, y - 1], fill=(200, 220, 255))
            elif pattern == "dot":
                draw.ellipse([x0 + 2, y0 + 2, x0 + 13, y0 + 13], fill=dark)
            elif pattern == "planks":
                for x in range(x0 + 3, x0 + CELL, 4):
                    draw.line([x, y0, x, y0 + CELL - 1], fill=dark)
            elif pattern == "flowers":
                for fx, fy in ((3, 4), (10, 3), (6, 10), (12, 12)):
                    draw.point([(x0 + fx, y0 + fy)], fill=(240, 80, 120))
            elif pattern == "slabs":
                draw.line([x0, y0 + 7, x0 + CELL - 1, y0 + 7], fill=dark)
                draw.line([x0 + 7, y0, x0 + 7, y0 + 7], fill=dark)
                draw.line([x0 + 3, y0 + 8, x0 + 3, y0 + CELL - 1], fill=dark)
                draw.line([x0 + 11, y0 + 8, x0 + 11, y0 + CELL - 1], fill=dark)
            elif pattern == "arch":
                # A beam over two posts; what walks beneath shows through.
                draw.rectangle([x0 + 3, y0 + 5, x0 + CELL - 4, y0 + CELL - 1], fill=(0, 0, 0, 0))
                draw.line([x0, y0 + 2, x0 + CELL - 1, y0 + 2], fill=dark)
            passages[cell["col"] + cell["row"] * CELLS_PER_ROW] = cell["passage"]
        metadata = json.dumps({"passageTypes": passages, "isAutoTile": False}).encode()
        return png(image), metadata

    @staticmethod
    def auto_tile_image(auto):
        """4 x 6 pieces of 8x8: the inner corners in the top right 16x16
        (a shore notch in each corner), and below them a pond of 2 x 2
        tiles with its shore around it (outer corners, edges, inside)."""
        image = Image.new("RGBA", (32, 48), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        water, shore = tuple(auto["color"]) + (255,), tuple(auto["shore"]) + (255,)
        draw.rectangle([16, 0, 31, 15], fill=water)
        for x, y in ((16, 0), (29, 0), (16, 13), (29, 13)):
            draw.rectangle([x, y, x + 2, y + 2], fill=shore)
        draw.rectangle([0, 16, 31, 47], fill=shore)
        draw.rounded_rectangle([3, 19, 28, 44], radius=5, fill=water)
        for y in range(24, 44, 6):
            draw.line([8, y, 12, y - 1, 16, y, 20, y - 1], fill=(200, 220, 255, 255))
        return png(image), json.dumps({"passageTypes": [auto["passage"]], "isAutoTile": True}).encode()

    @staticmethod
    def character_sheet(body, head):
        """3 frames by 4 directions (up, right, down, left) of 16x16 cells."""
        image = Image.new("RGBA", (CELL * 3, CELL * 4), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        for row in range(4):
            for frame in range(3):
                x0, y0 = frame * CELL, row * CELL
                step = (frame - 1) * 2
                draw.rectangle([x0 + 4, y0 + 7, x0 + 11, y0 + 14], fill=body)
                draw.line([x0 + 5 + step, y0 + 15, x0 + 6 + step, y0 + 15], fill=(40, 40, 40))
                draw.ellipse([x0 + 4, y0 + 1, x0 + 11, y0 + 8], fill=head)
                if row != 0:  # the face shows except from behind
                    eye_x = {1: 8, 2: 6, 3: 5}[row]
                    draw.point([(x0 + eye_x, y0 + 4), (x0 + eye_x + 2, y0 + 4)], fill=(20, 20, 20))
        return png(image)

    @staticmethod
    def lantern_sheet(lit):
        """A lamp on a post in the sheet's 3 frames by 4 directions (the
        same from every side): its glass dark, or lit with a flame that
        flickers from frame to frame."""
        iron = (52, 48, 56, 255)
        image = Image.new("RGBA", (CELL * 3, CELL * 4), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        for row in range(4):
            for frame in range(3):
                x0, y0 = frame * CELL, row * CELL
                if lit:
                    draw.ellipse([x0 + 1, y0 + 1, x0 + 14, y0 + 13], fill=(255, 220, 120, 70))
                draw.polygon([(x0 + 4, y0 + 4), (x0 + 7, y0 + 1), (x0 + 8, y0 + 1), (x0 + 11, y0 + 4)], fill=iron)
                draw.rectangle([x0 + 5, y0 + 4, x0 + 10, y0 + 10], fill=iron)
                glass = (255, 214, 110, 255) if lit else (74, 86, 100, 255)
                draw.rectangle([x0 + 6, y0 + 5, x0 + 9, y0 + 9], fill=glass)
                if lit:
                    tip = y0 + 5 + frame % 2
                    draw.polygon([(x0 + 7, tip), (x0 + 9, y0 + 8), (x0 + 8, y0 + 9), (x0 + 6, y0 + 8)],
                                 fill=(255, 120, 30, 255))
                else:
                    draw.line([x0 + 6, y0 + 5, x0 + 6, y0 + 7], fill=(130, 150, 170, 255))
                draw.rectangle([x0 + 4, y0 + 10, x0 + 11, y0 + 11], fill=iron)
                draw.rectangle([x0 + 7, y0 + 12, x0 + 8, y0 + 14], fill=iron)
                draw.rectangle([x0 + 5, y0 + 15, x0 + 10, y0 + 15], fill=iron)
        return png(image)

    @staticmethod
    def leaves():
        """The garden's foreground, as wide as the room and as high as its
        bottom two rows, which it is drawn over: ivy over the bottom wall
        that climbs the side walls' corners, and nothing over the flower
        bed between them, where the player walks."""
        image = Image.new("RGBA", (CELL * 10, CELL * 2), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        dark, light = (30, 96, 40, 255), (70, 150, 64, 255)
        for x in range(-2, CELL * 10, 5):
            draw.ellipse([x, CELL + (x * 7) % 5, x + 7, CELL + 6 + (x * 7) % 5], fill=dark)
            draw.ellipse([x + 2, CELL + 2 + (x * 3) % 4, x + 6, CELL + 5 + (x * 3) % 4], fill=light)
        for left in (0, CELL * 9):
            for y in range(1, CELL + 2, 4):
                x = left + (y * 5) % 8
                draw.ellipse([x, y, x + 7, y + 6], fill=dark)
                draw.ellipse([x + 2, y + 1, x + 5, y + 4], fill=light)
        # What spills past the walls' tiles is cut away.
        image.paste((0, 0, 0, 0), (CELL, 0, CELL * 9, CELL))
        return png(image)

    @staticmethod
    def marker():
        """The tap marker: a strip of 4 frames of 16x16, a ring that widens."""
        image = Image.new("RGBA", (CELL * 4, CELL), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        for frame in range(4):
            r = 3 + frame * 1.5
            c = frame * CELL + 7.5
            draw.ellipse([c - r, 7.5 - r, c + r, 7.5 + r], outline=(255, 255, 255, 255 - frame * 50))
        return png(image)

    @staticmethod
    def balloon():
        """The speech balloon: the 3 x 3 parts of 4 pixels of its box, the
        "normal" and "think" tails at (12, 0) and (18, 0), 6 x 5 each, and the
        check mark of a choice row at (12, 12), 12 x 12."""
        image = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        draw.rounded_rectangle([0, 0, 11, 11], radius=3, fill=PAPER, outline=INK)
        # The tail's top row covers the box's bottom edge where it joins.
        tail = ["PPPPPI", "IPPPI.", "IPPI..", "IPI...", "II...."]
        think = ["......", "...II.", "...II.", ".I....", "......"]
        for left, rows in ((12, tail), (18, think)):
            for y, row in enumerate(rows):
                for x, c in enumerate(row):
                    if c != ".":
                        image.putpixel((left + x, y), PAPER if c == "P" else INK)
        draw.line([(14, 18), (17, 21), (22, 14)], fill=(60, 150, 60, 255), width=2)
        return png(image)

    @staticmethod
    def shout():
        """The shouting balloon: 3 x 3 parts of 8 pixels, a box with a
        jagged double edge."""
        image = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        draw.rectangle([2, 2, 21, 21], fill=PAPER, outline=INK)
        draw.rectangle([3, 3, 20, 20], outline=INK)
        for i in range(0, 24, 4):
            for a, b in (((i, 0), (i + 2, 2)), ((0, i), (2, i + 2)), ((i, 23), (i + 2, 21)), ((23, i), (21, i + 2))):
                draw.line([a, b], fill=INK)
        return png(image)

    @staticmethod
    def balloon_focused():
        """The outline of the focused choice row: 3 x 3 parts of 5, 4 and 5
        pixels, a ring one pixel outside the box."""
        image = Image.new("RGBA", (14, 14), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        draw.rounded_rectangle([0, 0, 13, 13], radius=4, outline=(255, 190, 40, 255), width=2)
        return png(image)

    @staticmethod
    def banner():
        """The message banner: a dark strip of 320 x 75 that fades out at its
        ends, with a light line along its top and bottom."""
        image = Image.new("RGBA", (320, 75), (0, 0, 0, 0))
        for x in range(320):
            fade = min(1.0, min(x, 319 - x) / 48)
            for y in range(75):
                edge = y in (2, 72)
                color = (230, 220, 190) if edge else (24, 28, 48)
                image.putpixel((x, y), color + (round((230 if edge else 200) * fade),))
        return png(image)

    @staticmethod
    def sound(frequencies, seconds):
        """A short tone falling through the frequencies, 16-bit mono WAV at
        48000 Hz, faded out."""
        rate = 48000
        count = int(rate * seconds)
        frames = bytearray()
        for i in range(count):
            f = frequencies[min(len(frequencies) - 1, i * len(frequencies) // count)]
            v = math.sin(2 * math.pi * f * i / rate) * (1 - i / count) * 0.4
            frames += int(v * 32767).to_bytes(2, "little", signed=True)
        out = io.BytesIO()
        with wave.open(out, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(bytes(frames))
        return out.getvalue()

    @staticmethod
    def picture(size, top, bottom):
        image = Image.new("RGBA", size, (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        w, h = size
        for y in range(h):
            t = y / max(1, h - 1)
            draw.line([0, y, w - 1, y], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
        return png(image)

    def assets(self):
        tiles, metadata = self.tileset_image()
        name = self.tileset["name"]
        files = {
            f"images/{name}.png": tiles,
            f"images/{name}_metadata.json": metadata,
            "images/characters/hero_16_16.png": self.character_sheet((60, 90, 200), (250, 210, 170)),
            "images/characters/elder_16_16.png": self.character_sheet((120, 60, 140), (230, 200, 170)),
            "images/characters/lantern_16_16.png": self.lantern_sheet(False),
            "images/characters/lantern_lit_16_16.png": self.lantern_sheet(True),
            "images/system/game/marker.png": self.marker(),
            "images/system/game/balloon.png": self.balloon(),
            "images/system/game/shout.png": self.shout(),
            "images/system/game/balloon_focused.png": self.balloon_focused(),
            "images/system/game/banner.png": self.banner(),
            "audio/se/system/cursor.wav": self.sound([1320], 0.04),
            "audio/se/system/click.wav": self.sound([880, 1320], 0.06),
            "audio/se/system/cancel.wav": self.sound([660, 440], 0.08),
            "audio/se/system/start.wav": self.sound([660, 880, 1320], 0.2),
            "audio/se/match.wav": self.sound([2000, 1500], 0.1),
            "audio/bgm/village.wav": self.sound([392, 440, 494, 523, 494, 440], 2.4),
            "images/backgrounds/sky.png": self.picture((160, 96), (110, 170, 240), (220, 240, 255)),
            "images/foregrounds/leaves.png": self.leaves(),
            "images/pictures/sign.png": self.picture((64, 32), (160, 110, 60), (110, 70, 30)),
        }
        for auto in self.tileset.get("autoTiles", {}).values():
            files[f"images/{auto['name']}.png"], files[f"images/{auto['name']}_metadata.json"] = \
                self.auto_tile_image(auto)
        files.update(widget_art.images(png))
        files.update(scene_art.images(png, self.character_sheet))
        files.update(sound_art.sounds())
        files.update(self.packed("shaders", ".go", "shaders"))
        files.update(self.packed("animations", ".json", "animations"))
        return msgpack.packb(files, use_bin_type=True)

    def packed(self, folder, extension, archive_folder):
        """The files of a source folder and its subfolders as they are,
        under `archive_folder`."""
        path = os.path.join(self.source, folder)
        files = {}
        for root, folders, names in os.walk(path):
            folders.sort()
            for name in sorted(names):
                if name.endswith(extension):
                    relative = os.path.relpath(os.path.join(root, name), path).replace(os.sep, "/")
                    with open(os.path.join(root, name), "rb") as f:
                        files[f"{archive_folder}/{relative}"] = f.read()
        return files


def walk(commands):
    """Every command of a list, with the commands of its branches and routes."""
    for c in commands:
        yield c
        for branch in c.get("branches", []):
            yield from walk(branch)
        if c["name"] == "set_route":
            yield from walk(c["args"].get("commands", []))


def check(game, files):
    """Fails the build when the data names something that is not there: a
    sound, an image (the player's and the items' icons among them), an
    animation, a shader, a room or a common event."""
    problems = []

    def has(prefix, what, where):
        if what and not any(name.startswith(prefix + what) for name in files):
            problems.append(f"{where}: no {prefix}{what}* in the assets")

    rooms = {r["id"]: r for m in game["maps"] for r in m["rooms"]}
    common = {c["id"] for c in game["commonEvents"]}
    for kind in ("ses", "bgms"):
        for name, setting in game["audios"][kind].items():
            if setting.get("volume", 0) > 0:  # a volume of 0 only mutes a name
                has(f"audio/{kind[:-1]}/", name + ".", f"game.json audios.{kind}")

    def commands(cs, where, room):
        for c in walk(cs):
            a, n, here = c.get("args") or {}, c["name"], f"{where}: {c['name']}"
            constant = lambda key: a.get(key + "ValueType", "constant") in ("constant", "")
            if n in ("play_se", "play_bgm") and constant("name"):
                has("audio/se/" if n == "play_se" else "audio/bgm/", a.get("name") and a["name"] + ".", here)
            elif n == "play_animation" and constant("animation"):
                has("animations/", a.get("animation") and a["animation"] + ".json", here)
            elif n == "change_background" and constant("image"):
                has("images/backgrounds/", a.get("image") and a["image"] + ".png", here)
            elif n == "change_foreground" and constant("image"):
                has("images/foregrounds/", a.get("image") and a["image"] + ".png", here)
            elif n in ("show_picture", "change_picture_image") and constant("image"):
                has("images/pictures/", a.get("image") and a["image"] + ".png", here)
            elif n == "set_character_image" and constant("image"):
                has("images/characters/", a.get("image") and a["image"] + "_", here)
            elif n == "transfer" and a.get("valueType") == "constant":
                target = rooms.get(a["roomId"])
                if target is None:
                    problems.append(f"{here}: no room {a['roomId']}")
                elif not (0 <= a["x"] < (target["width"] or 10) and 0 <= a["y"] < (target["height"] or 22)):
                    problems.append(f"{here}: ({a['x']},{a['y']}) is outside room {a['roomId']}")
            elif n == "call_common_event" and a.get("eventId") not in common:
                problems.append(f"{here}: no common event {a.get('eventId')}")
            elif n == "call_event" and room is not None and constant("eventId") and a.get("eventId", 0) > 0 \
                    and a["eventId"] not in {e["id"] for e in room["events"]}:
                problems.append(f"{here}: no event {a['eventId']} in room {room['id']}")
            shader = (a.get("shader") or {}).get("name") if isinstance(a.get("shader"), dict) else None
            has("shaders/", shader and shader + ".go", here)

    for r in rooms.values():
        where = f"room {r['id']}"
        # A room's background or foreground is an image, or a keyframe
        # animation that plays as the room's ground animation.
        for kind in ("background", "foreground"):
            name = (r.get(kind) or {}).get("name")
            if name and f"animations/{kind}s/{name}.json" not in files:
                has(f"images/{kind}s/", name + ".png", where)
        background = r.get("background") or {}
        has("shaders/", (background.get("shader") or {}).get("name") and background["shader"]["name"] + ".go", where)
        if r.get("autoBGM"):
            has("audio/bgm/", r["bgm"]["name"] + ".", where)
        for e in r["events"]:
            for i, page in enumerate(e["pages"]):
                here = f"{where} event {e['id']} page {i + 1}"
                if page.get("imageType", "character") == "character":
                    has("images/characters/", page.get("image") and page["image"] + "_", here)
                commands(page["commands"], here, r)
                commands((page.get("route") or {}).get("commands", []), here + " route", r)
    player = game["system"]["player"]
    if player.get("imageType", "character") == "character":
        has("images/characters/", player.get("image") and player["image"] + "_", "game.json system.player")
    for item in game["items"]:
        has("images/icons/", item.get("icon") and item["icon"] + ".png", f"items {item['id']}")
    for kind in ("hints", "items", "combines", "commonEvents"):
        for record in game[kind]:
            commands(record["commands"], f"{kind} {record['id']}", None)
    for name, data in files.items():
        if name.startswith("animations/"):
            for layer in json.loads(data).get("layers", []):
                for timeline in layer.get("timelines", []):
                    for source in timeline.get("source", []):
                        if source.get("type") == "Image":
                            has("images/animations/", source["id"] + "_", name)
                        elif source.get("type") == "Animation":
                            has("animations/", source["id"] + ".json", name)
    if problems:
        raise SystemExit("samplegame: " + "\nsamplegame: ".join(problems))


def png(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False)
    return out.getvalue()


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) != 3:
        raise SystemExit("usage: build.py SOURCE_DIR OUT_DIR")
    source, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    builder = Builder(source)
    project, assets = builder.project(), builder.assets()
    check(msgpack.unpackb(project, raw=False, strict_map_key=False)["data"],
          msgpack.unpackb(assets, raw=False))
    write_if_changed(os.path.join(out, "project.msgpack"), project)
    write_if_changed(os.path.join(out, "assets.msgpack"), assets)


if __name__ == "__main__":
    main(sys.argv)
