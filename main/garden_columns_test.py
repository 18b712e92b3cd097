#!/usr/bin/python3
"""The hero in sight on every tile of the sample game's garden that can be
walked on, through the program as shipped (play_probe, which holds the game
still between steps), under the test's X display: from a new game to the
garden by the arrow keys typed with xdotool, its balloon closed, then in
each column from its top tile Down one tile at a time to its bottom, the
window captured on every tile. On each, most of the hero's body and head
must show in the colours they have on the tile where the garden is
entered (the rain's drops may cross a few pixels): the room's foreground,
the walls or a room drawn out of place would hide or move them. A column
that the lantern cuts is walked from each of its two parts' tops. The
captures of the tiles that fail are written to ARTIFACTS.

  garden_columns_test.py [--wine] PROBE DATA ARTIFACTS

PROBE is play_probe (play_probe.exe, run under Wine, with --wine), DATA the
sample game's folder. Needs DISPLAY (a
private Xvfb), xwd, xdotool, xwininfo and python3-pil.
"""

import collections
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import play_capture_test  # noqa: E402
import playthrough_capture_test as playthrough  # noqa: E402
import window_capture  # noqa: E402

FADE = playthrough.FADE
# The garden as its data lays it out: "." can be walked on; "#" the walls,
# "L" the lantern, "W" the west exit's tile, which leads back to the square
# (walked round). The player enters at (1, 5) from the square's path.
GARDEN = [
    "##########",
    "#........#",
    "#....L...#",
    ".........#",
    ".........#",
    "W........#",
    "#........#",
    "#........#",
    "#........#",
    "#........#",
    "#........#",
    "##########",
]
ENTRY = (1, 5)
# From a new game at (6, 6) on the square: east along the path and onto
# its end at (8, 5), which leads to the garden (a black transition); the
# garden's balloon then closed.
TO_THE_GARDEN = [("Right", playthrough.WALK), ("Right", playthrough.WALK), ("Up", 2 * FADE + 160),
                 ("Return", 40)]
MOVES = {"Up": (0, -1), "Down": (0, 1), "Left": (-1, 0), "Right": (1, 0)}
# Where the room lies in the window: "fix_center" puts its 10 columns in
# the middle of the 960 x 540 screen and its 12 rows from the top; the
# window shows the screen 4/3 times as large, a map pixel as 4 x 4.
ROOM_LEFT, ROOM_TOP, TILE, PIXEL = 320, 0, 64, 4
# Pixels of the hero's sheet (16 x 16 a cell) inside its body and its head
# (clear of the eyes and the edges), as the builder draws it.
BODY = [(x, y) for x in range(5, 11) for y in range(9, 14)]
HEAD = [(x, y) for x in range(6, 10) for y in (2, 3, 6)]
NEAR = 24        # the most a channel may differ from the entry's colour
SHOWING = 0.75   # the share of the body's and of the head's pixels that must show


def open_tile(x, y):
    return 0 <= y < len(GARDEN) and 0 <= x < len(GARDEN[y]) and GARDEN[y][x] == "."


def way(start, goal):
    """The arrows of a shortest walk over open tiles."""
    came = {start: None}
    queue = collections.deque([start])
    while queue:
        at = queue.popleft()
        if at == goal:
            break
        for name, (dx, dy) in MOVES.items():
            step = (at[0] + dx, at[1] + dy)
            if step not in came and open_tile(*step):
                came[step] = (at, name)
                queue.append(step)
    arrows = []
    while came[goal] is not None:
        goal, name = came[goal]
        arrows.append(name)
    return arrows[::-1]


def column_runs():
    """Per column, the tops of its runs of open tiles and their lengths."""
    runs = []
    for x in range(len(GARDEN[0])):
        y = 0
        while y < len(GARDEN):
            if open_tile(x, y):
                top = y
                while open_tile(x, y):
                    y += 1
                runs.append(((x, top), y - top))
            y += 1
    return runs


def hero_pixels(picture, tile):
    """The colours of the hero's body and head points were it on `tile`."""
    def at(points):
        return [picture.getpixel((ROOM_LEFT + tile[0] * TILE + x * PIXEL + PIXEL // 2,
                                  ROOM_TOP + tile[1] * TILE + y * PIXEL + PIXEL // 2)) for x, y in points]
    return at(BODY), at(HEAD)


def middle_colour(colours):
    return tuple(sorted(c[i] for c in colours)[len(colours) // 2] for i in range(3))


def showing(colours, colour):
    near = [c for c in colours if all(abs(a - b) <= NEAR for a, b in zip(c, colour))]
    return len(near) / len(colours)


def walk(probe, arrows, where):
    for name in arrows:
        if probe.key(name, playthrough.ARROW) is None or probe.run(playthrough.WALK) is None:
            raise RuntimeError("the program ended on the way to %s" % (where,))


def main(argv):
    wine = "--wine" in argv
    args = [a for a in argv[1:] if a != "--wine"]
    if len(args) != 3 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    program, data, artifacts = args
    os.makedirs(artifacts, exist_ok=True)
    install = tempfile.mkdtemp(prefix="garden-columns-")
    command, env = window_capture.program_command(program, ["-skip-splash"], data, install, wine)
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    failures, tiles = [], 0
    with open(os.path.join(install, "stderr.txt"), "wb") as errors:
        probe = play_capture_test.Probe(command, env, errors)
        try:
            if probe.first_scene() is None or probe.run(FADE + 10) is None:
                raise RuntimeError("the program ended before its title")
            probe.key("Return", playthrough.ACTION)
            probe.run(2 * FADE + 10)
            for name, after in TO_THE_GARDEN:
                probe.key(name, playthrough.ACTION if name == "Return" else playthrough.ARROW)
                probe.run(after)
            body, head = hero_pixels(probe.capture(), ENTRY)
            colours = middle_colour(body), middle_colour(head)
            at = ENTRY
            for top, length in column_runs():
                walk(probe, way(at, top), top)
                for row in range(length):
                    if row > 0:
                        walk(probe, ["Down"], (top[0], top[1] + row))
                    at = (top[0], top[1] + row)
                    picture = probe.capture()
                    tiles += 1
                    body, head = hero_pixels(picture, at)
                    shown = showing(body, colours[0]), showing(head, colours[1])
                    if min(shown) < SHOWING:
                        failures.append("at %s only %.0f%% of the hero's body and %.0f%% of its head show" %
                                        (at, 100 * shown[0], 100 * shown[1]))
                        picture.save(os.path.join(artifacts, "garden-%d-%d.png" % at))
            # Back to the title through the quit question, and its Quit.
            for name, hold, after in [typed for typed, _, _ in playthrough.BACK_TO_THE_TITLE + playthrough.QUIT]:
                if probe.key(name, hold) is not None:
                    probe.run(after)
        except (RuntimeError, play_capture_test.InputLost) as stopped:
            failures.append(str(stopped))
        finally:
            status = probe.end()
    if status != 0:
        failures.append("the program ended with status %s" % status)
    print("the hero looked for on %d tiles of the garden" % tiles)
    window_capture.report(failures, os.path.join(install, "stderr.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
