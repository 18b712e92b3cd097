#!/usr/bin/python3
"""Builds the sample game's data files from its readable sources.

    /usr/bin/python3 tools/samplegame/build.py games/sample OUT_DIR

writes OUT_DIR/project.msgpack and OUT_DIR/assets.msgpack. It uses
python3-msgpack and python3-pil only, so the files are written by an encoder
independent of the player's own.

Sources (games/sample/):
  game.json      the game record; "maps" lists the map files
  texts.json     text name -> {language tag: text}; anywhere in the sources a
                 string "@name" stands for that text's id
  tileset.json   the tile cells with colour, pattern and passage type
  maps/*.json    a map with rooms; a room's "layers" are rows of characters
                 looked up in the map's "legend" (tile cell names)
The art (tiles, character sheets, the tap marker, pictures) is drawn here,
the interface art, the title picture and the item icons in widget_art.py; no
image is kept in the repository.
"""

import io
import json
import os
import sys
import uuid

import msgpack
from PIL import Image, ImageDraw

import widget_art

CELL = 16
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
            name = value[1:]
            if name not in self.texts:
                raise SystemExit(f"samplegame: unknown text {value!r} in {where}")
            return text_id(name)
        if isinstance(value, list):
            return [self.resolve(v, where) for v in value]
        if isinstance(value, dict):
            return {k: self.resolve(v, where) for k, v in value.items()}
        return value

    def command(self, c):
        return {
            "name": c["name"],
            "args": c.get("args"),
            "branches": [[self.command(b) for b in branch] for branch in c.get("branches", [])],
            "isFolded": False,
        }

    def commands(self, cs):
        return [self.command(c) for c in cs]

    def page(self, p):
        page = dict(p)
        page["commands"] = self.commands(p.get("commands", []))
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

    def room(self, r, legend, where):
        room = {k: v for k, v in r.items() if k != "layers"}
        width, height = r.get("width", 0) or 10, r.get("height", 0) or 22
        tiles = []
        for layer in r["layers"]:
            if not layer:
                tiles.append([])
                continue
            if len(layer) != height or any(len(row) != width for row in layer):
                raise SystemExit(f"samplegame: {where} room {r['id']}: a layer must be {width}x{height}")
            tiles.append([self.tile_word(legend[ch]) for row in layer for ch in row])
        room["tiles"] = tiles
        room["events"] = [
            {"id": e["id"], "x": e["x"], "y": e["y"], "pages": [self.page(p) for p in e["pages"]]}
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
            passages[cell["col"] + cell["row"] * CELLS_PER_ROW] = cell["passage"]
        metadata = json.dumps({"passageTypes": passages, "isAutoTile": False}).encode()
        return png(image), metadata

    @staticmethod
    def character_sheet(body, head):
        """3 frames by 4 directions (down, left, right, up) of 16x16 cells."""
        image = Image.new("RGBA", (CELL * 3, CELL * 4), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        for row in range(4):
            for frame in range(3):
                x0, y0 = frame * CELL, row * CELL
                step = (frame - 1) * 2
                draw.rectangle([x0 + 4, y0 + 7, x0 + 11, y0 + 14], fill=body)
                draw.line([x0 + 5 + step, y0 + 15, x0 + 6 + step, y0 + 15], fill=(40, 40, 40))
                draw.ellipse([x0 + 4, y0 + 1, x0 + 11, y0 + 8], fill=head)
                if row != 3:  # the face shows except from behind
                    eye_x = {0: 6, 1: 5, 2: 8}[row]
                    draw.point([(x0 + eye_x, y0 + 4), (x0 + eye_x + 2, y0 + 4)], fill=(20, 20, 20))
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
            "images/characters/hero.png": self.character_sheet((60, 90, 200), (250, 210, 170)),
            "images/characters/elder.png": self.character_sheet((120, 60, 140), (230, 200, 170)),
            "images/characters/lantern.png": self.character_sheet((200, 160, 40), (255, 240, 150)),
            "images/system/game/marker.png": self.marker(),
            "images/backgrounds/sky.png": self.picture((160, 96), (110, 170, 240), (220, 240, 255)),
            "images/foregrounds/leaves.png": self.picture((160, 32), (30, 90, 30), (60, 140, 60)),
            "images/pictures/sign.png": self.picture((64, 32), (160, 110, 60), (110, 70, 30)),
        }
        files.update(widget_art.images(png))
        return msgpack.packb(files, use_bin_type=True)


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
    write_if_changed(os.path.join(out, "project.msgpack"), builder.project())
    write_if_changed(os.path.join(out, "assets.msgpack"), builder.assets())


if __name__ == "__main__":
    main(sys.argv)
