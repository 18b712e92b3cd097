#!/usr/bin/python3
"""The player's walk on the sample game's square through the program as
shipped (play_probe, which holds the game still between steps), under the
test's X display: from a new game a tile right, back left and one down
with the arrow keys typed by xdotool, then a click of the pointer on a tile that no
straight walk reaches (the pond and the elder stand in the way), which the
player walks to by path search, then one more step up. Captures are
compared with reference pictures (made once with --write-references and
checked by eye).

Every move the player starts saves the game first (a key move at most once
in 60 ticks, a tap always), so the save that each move writes holds the
tile where the move before it ended: after each move the test reads the
saved progress (python3-msgpack) that the next one writes and checks the
player's map, room and tile in it. The game log must hold no error.

  play_walk_test.py [--wine] [--write-references] PROBE DATA REFERENCES ARTIFACTS

PROBE is play_probe (play_probe.exe, run under Wine, with --wine), DATA the
sample game's folder, REFERENCES the folder of the reference pictures
<capture>.png, ARTIFACTS where the captures of this run are written.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo, python3-pil and
python3-msgpack.
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import play_capture_test  # noqa: E402
import playthrough_capture_test  # noqa: E402
import window_capture  # noqa: E402

FADE = play_capture_test.FADE
ARROW = playthrough_capture_test.ARROW  # ticks an arrow is held: one tile
# Ticks after a move: its steps done and the 60 ticks between two saves of
# key moves over.
AFTER_KEY = 70
# Ticks after the click: the walk around the pond, 10 tiles, done.
AFTER_TAP = 200
# Ticks after the click's release at which it is captured: the tap
# marker's animation (16 ticks from the press) on the tile, then the
# player on its way round, above the elder.
TAP_MARKED = 6
TAP_ON_THE_WAY = 30
MAP, ROOM = 1, 1
START = (6, 6)  # where a new game starts
# The tile clicked: left of the elder (4, 2) and right above the pond
# (3, 3) to (5, 4). From (6, 7) every shortest way there ends through one
# of the two; the path search goes round them, 10 steps for 8 tiles.
CLICKED = (3, 2)
# The window's pixels of a map tile (48 offscreen pixels, the offscreen
# image 960 x 540 scaled to the window's 1280 x 720), and where the room's
# top-left corner lies in the window while the player stands on the row
# the test clicks from ("fix_center": the room, 10 tiles wide, in the
# middle; its 12 rows over the window's 11.25 from the top).
TILE = 64
ROOM_LEFT, ROOM_TOP = 320, 0

# Each step: what is done (an arrow key, or a click on a tile), the ticks
# run after it, the capture then (or None), and the tile the save that the
# step's move writes at its start holds: where the step before left the
# player.
STEPS = [
    (("key", "Right"), AFTER_KEY, None, START),
    (("key", "Left"), AFTER_KEY, None, (7, 6)),
    (("key", "Down"), AFTER_KEY, "walked-by-keys", START),
    (("click", CLICKED), TAP_MARKED, "clicked", (6, 7)),
    (None, TAP_ON_THE_WAY - TAP_MARKED, "walking-round", None),
    (None, AFTER_TAP - TAP_ON_THE_WAY, "walked-by-click", None),
    (("key", "Up"), AFTER_KEY, "stepped-up", CLICKED),
]
SAVE_WAIT = 5  # seconds a save may take on its background task


def tile_point(tile):
    """The middle of the tile in the window."""
    return ROOM_LEFT + tile[0] * TILE + TILE // 2, ROOM_TOP + tile[1] * TILE + TILE // 2


def saved_tile(install):
    """The map, room and tile of the player in the saved progress; None
    without one."""
    game = playthrough_capture_test.saved_game(install)
    current = (game or {}).get("currentMap") or {}
    player = current.get("player") or {}
    if "x" not in player:
        return None
    return current.get("mapId"), current.get("roomId"), player["x"], player["y"]


def check_save(install, want, step):
    """Waits for the save that holds `want`; the failures."""
    want = (MAP, ROOM) + tuple(want)
    got = saved_tile(install)
    deadline = time.monotonic() + SAVE_WAIT
    while got != want and time.monotonic() < deadline:
        time.sleep(0.1)
        got = saved_tile(install)
    if got != want:
        return ["%s: the save at its start holds the player at %s, not %s" % (step, got, want)]
    return []


def play(command, env, errors, install, each):
    """A new game, then the steps; the failures."""
    probe = play_capture_test.Probe(command, env, errors)
    failures = []
    try:
        held = probe.first_scene()
        if held is not None:
            held = probe.run(FADE + 10)
        if held is not None:
            held = probe.key("Return", 3)
        if held is not None:
            held = probe.run(2 * FADE + 10)
        for done, ticks, capture, saved in STEPS:
            step = "%s then %s" % (done, capture)
            if held is None:
                failures.append("the program ended before the step %s" % step)
                break
            if done is None:
                held = probe.run(ticks)
            elif done[0] == "key":
                held = probe.key(done[1], ARROW)
                if held is not None:
                    held = probe.run(ticks)
            else:
                x, y = tile_point(done[1])
                held = probe.click(x, y, ticks, playthrough_capture_test.ACTION)
            if held is None:
                continue
            if saved is not None:
                failures += check_save(install, saved, step)
            if capture:
                failures += each(capture, probe.capture())
        # Back to the title through the quit question, then its Quit.
        for (key, hold, after), _, _ in playthrough_capture_test.BACK_TO_THE_TITLE + playthrough_capture_test.QUIT:
            if held is not None:
                held = probe.key(key, hold)
            if held is not None:
                held = probe.run(after)
        if held is not None:
            failures.append("the program still runs after its Quit")
    finally:
        status = probe.end()
    if status != 0:
        failures.append("the program ended with status %s" % status)
    return failures


def main(argv):
    parsed = play_capture_test.arguments(argv, __doc__)
    if parsed is None:
        return 2
    (probe, data, references, artifacts), wine, write = parsed
    install = tempfile.mkdtemp(prefix="play-walk-")
    command, env = window_capture.program_command(probe, ["-skip-splash"], data, install, wine)
    # The elder steps on the spot and the tap marker animates: a frame apart.
    each = window_capture.reference_checker(references, artifacts, write, 6, 1 / 100)
    # The pointer away from the window, wherever an earlier run left it.
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    with open(os.path.join(install, "stderr.txt"), "wb") as errors:
        failures = play(command, env, errors, install, each)
    failures += playthrough_capture_test.check_after(install, None, False, False)
    window_capture.report(failures, os.path.join(install, "stderr.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
