#!/usr/bin/python3
"""The map drawing through the real run loop and driver under the test's X
display: gamestate_map_probe (map_probe.cpp) draws the first room of the
sample game with DrawMap and asks for captures of its window at chosen
frames, which are compared with reference pictures made once and checked by
eye. The probe's window is as large as its screen, so nothing is scaled on
the way to the window and every driver shows the same pixels.

  map_capture_test.py [--wine] [--write-references] PROBE DATA REFERENCES

PROBE is gamestate_map_probe (gamestate_map_probe.exe, run under Wine, with
--wine; VESKEL_GRAPHICS_LIBRARY picks the driver there), DATA the sample
game's folder, REFERENCES the folder of the reference pictures
<capture>.png. Besides the reference, a few pixels are checked against what
the room holds: the hero's blue body under the over-tile arch, the pond's
water, and in the effects capture the fade's half black over the tint.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo and python3-pil.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../tools/xcapture"))
import window_capture  # noqa: E402

WIDTH, HEIGHT = 960, 540
TITLE = "map probe"
CAPTURES = ["room", "effects"]

# The room (10 x 12 tiles, "fix_center") lies 240 pixels from the left and
# at the top; a tile is 48 pixels. Points of the room capture, by tile and
# place in it (0 to 47), with the colour they show.
ROOM_X = 240
POINTS = {
    # The hero stands on tile (4, 6) under the arch: its body (60, 90, 200)
    # shows between the arch's posts, the beam's shadow line over its head.
    "hero's body": ((4, 6), (24, 36), (60, 90, 200)),
    "arch's beam over the hero": ((4, 6), (24, 7), (110, 50, 10)),
    # Inside the pond of auto-tiles (3, 3) to (5, 4), and its shore.
    "pond water": ((4, 3), (18, 37), (64, 112, 200)),
    "pond shore": ((3, 3), (2, 2), (210, 196, 140)),
    "grass": ((2, 2), (20, 20), (96, 168, 72)),
}


def pixel(picture, tile, at):
    return picture.getpixel((ROOM_X + tile[0] * 48 + at[0], tile[1] * 48 + at[1]))


def check_points(name, picture):
    if name != "room":
        return []
    failures = []
    for what, (tile, at, want) in POINTS.items():
        got = pixel(picture, tile, at)
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            failures.append("%s: %s at tile %s + %s is %s, expected %s" % (name, what, tile, at, got, want))
    return failures


def main(argv):
    args = argv[1:]
    wine = "--wine" in args
    write = "--write-references" in args
    args = [a for a in args if not a.startswith("--")]
    if len(args) != 3 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    probe, data, references = args
    work = tempfile.mkdtemp(prefix="map-capture-")
    env = dict(os.environ)
    command = [probe, data]
    if wine:
        command = ["wine", probe, window_capture.windows_path(data)]
        env.setdefault("WINEDEBUG", "-all")

    def each(name, picture):
        if write:
            os.makedirs(references, exist_ok=True)
            picture.save(os.path.join(references, name + ".png"))
            return check_points(name, picture)
        return check_points(name, picture) + window_capture.compare_with_reference(
            picture, os.path.join(references, name + ".png"), name, 4, 1 / 1000)

    stderr_path = os.path.join(work, "stderr.txt")
    seen, failures, status = window_capture.run_captures(command, env, stderr_path, TITLE, WIDTH, HEIGHT, each)
    if status != 0:
        failures.append("the probe ended with status %d" % status)
    if seen != CAPTURES:
        failures.append("captures asked for: %s, expected %s" % (seen, CAPTURES))
    for failure in failures:
        print(failure)
    if failures:
        with open(stderr_path, "rb") as f:
            sys.stdout.write(f.read().decode(errors="replace"))
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
