#!/usr/bin/python3
"""The program as shipped (play_probe) killed with SIGKILL while it saves,
at a random moment, round after round, under the test's X display. Each
round starts the program over the saved progress left by the round
before: its title must offer Resume Game (the capture compared with the
reference picture title-with-progress), and the game it resumes must be
the one of the old save or of the new one, never a new game. Where it
resumed shows in its next save: the player's first step saves the tile it
leaves, the one it resumed on. Then the player steps back, which saves
again, and the program is killed while that save is written or about to
be.

The player walks along the row of the square below its pond, the tiles
(3, 5) to (7, 5), none of them the tile where a new game starts: toward
its middle, then back.

  save_kill_test.py [--wine] [--rounds N] PROBE DATA REFERENCES ARTIFACTS

PROBE is play_probe (play_probe.exe, run under Wine, with --wine), DATA the
sample game's folder, REFERENCES the folder of the reference picture
title-with-progress.png, ARTIFACTS where the captures of the rounds that
fail are written. The rounds are PLAYER_SAVE_KILLS (3 when it is not set;
the stress run takes 200) unless --rounds is given.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo, python3-pil and
python3-msgpack.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import msgpack

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import play_capture_test  # noqa: E402
import window_capture  # noqa: E402

FADE = play_capture_test.FADE
ARROW = 2                  # ticks an arrow is held: one step
AUTOSAVE_INTERVAL = 60     # ticks between two saves of the player's steps
KILL_WITHIN = 0.15         # seconds after the step's start the kill may come
SAVE_TICKS = 20            # ticks in which the game hands a save to its background task
ROOM, ROW = 1, 5            # the square's row below the pond
MIDDLE = 5                 # the steps go toward this column first
START_COLUMN = 6           # a new game's column (its row is below ROW)
ARROWS = {1: "Right", -1: "Left"}


def saved(install):
    """The saved progress: (its modification time, the player's room and
    tile), None for either part that cannot be read."""
    for root, _, files in os.walk(install):
        if "progress.msgpack" not in files:
            continue
        path = os.path.join(root, "progress.msgpack")
        try:
            stamp = os.stat(path).st_mtime_ns
            with open(path, "rb") as f:
                game = msgpack.unpackb(f.read(), raw=False, strict_map_key=False)
            current = game["currentMap"]
            return stamp, (current["roomId"], current["player"]["x"], current["player"]["y"])
        except (OSError, ValueError, KeyError, TypeError, msgpack.UnpackException):
            return None, None
    return None, None


def wait_for_save(install, since):
    """The tile of the next save after the modification time `since`; None
    if none comes within 10 s."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        stamp, where = saved(install)
        if stamp is not None and stamp != since and where is not None:
            return where
        time.sleep(0.05)
    return None


def kept_aside(install):
    return [name for _, _, files in os.walk(install) for name in files if ".damaged-" in name]


def start(command, env, errors):
    """A new program and its first scene. On this display no window
    manager gives the new window the focus that the killed one left on no
    window, and the program runs no frame without it: the probe gives it
    the focus itself when a hold is late (Probe.next_line)."""
    probe = play_capture_test.Probe(command, env, errors)
    return probe, probe.first_scene()


def kill(probe):
    probe.process.send_signal(signal.SIGKILL)
    probe.process.wait()


def release_arrows():
    """Lets go of the arrows the killed program's window had down: the X
    server holds them until then, and the next window would walk. With the
    killed window gone, the keyboard's focus is on no window, where xdotool
    may fail: it is tried again, three times at most, and its words are kept
    for the error."""
    said = []
    for _ in range(3):
        done = subprocess.run(["xdotool", "keyup", "Right", "keyup", "Left"], capture_output=True, text=True,
                              timeout=window_capture.TOOL_SECONDS)
        if done.returncode == 0:
            return
        said.append("status %d: %s" % (done.returncode, " ".join(done.stderr.split())))
        time.sleep(0.2)
    raise RuntimeError("xdotool keyup failed 3 times: %s" % "; ".join(said))


def first_save(command, env, errors, install):
    """A new game walked up onto the row and one step left: the failures,
    and the column the progress holds."""
    probe, held = start(command, env, errors)
    try:
        if held is None:
            return ["the program ended before its title"], None
        probe.run(FADE + 10)
        probe.key("Return", 3)
        probe.run(2 * FADE + 10)
        probe.key("Up", ARROW)
        probe.run(AUTOSAVE_INTERVAL)
        stamp, _ = saved(install)
        probe.key("Left", ARROW)
        probe.run(SAVE_TICKS)
        where = wait_for_save(install, stamp)
    finally:
        kill(probe)
    if where != (ROOM, START_COLUMN, ROW):
        return ["the new game's second step saved %s, not %s" % (where, (ROOM, START_COLUMN, ROW))], None
    return [], START_COLUMN


def round_over(command, env, errors, install, each, old, new, number):
    """A round over the progress of the one before, which saved the column
    `old` and was killed while saving `new`: the failures, the column
    resumed and the one the killed save held."""
    probe, held = start(command, env, errors)
    try:
        if held is None:
            return ["round %d: the program ended before its title" % number], None, None
        probe.run(FADE + 10)
        failures = ["round %d: %s" % (number, f) for f in each("title-with-progress", probe.capture())]
        probe.key("Return", 3)
        probe.run(2 * FADE + 10)
        stamp, _ = saved(install)
        # The first step, toward the middle from either column, saves the
        # one the game resumed on.
        way = 1 if max(old, new) <= MIDDLE else -1
        probe.key(ARROWS[way], ARROW)
        probe.run(SAVE_TICKS)
        where = wait_for_save(install, stamp)
        if where not in ((ROOM, old, ROW), (ROOM, new, ROW)):
            failures.append("round %d: resumed at %s, not at the old save's %s or the new one's %s" %
                            (number, where, (ROOM, old, ROW), (ROOM, new, ROW)))
            return failures, None, None
        resumed = where[1]
        probe.run(AUTOSAVE_INTERVAL)
        # The step back, killed while it saves.
        probe.focus()
        window_capture.send_to_window(probe.window, "keydown", ARROWS[-way])
        probe.process.stdin.write(b"run 20\n")
        probe.process.stdin.flush()
        time.sleep(random.uniform(0, KILL_WITHIN))
    finally:
        kill(probe)
        release_arrows()
    aside = kept_aside(install)
    if aside:
        failures.append("round %d: the saved progress was kept aside as damaged: %s" % (number, aside))
    return failures, resumed, resumed + way


def main(argv):
    args = argv[1:]
    wine = "--wine" in args
    rounds = int(os.environ.get("PLAYER_SAVE_KILLS", "3"))
    if "--rounds" in args:
        at = args.index("--rounds")
        rounds = int(args[at + 1])
        del args[at:at + 2]
    args = [a for a in args if not a.startswith("--")]
    if len(args) != 4 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    probe, data, references, artifacts = args
    install = tempfile.mkdtemp(prefix="save-kill-")
    command, env = window_capture.program_command(probe, ["-skip-splash"], data, install, wine)
    each = window_capture.reference_checker(references, artifacts, False, 6, 1 / 100)
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    failures = []
    # How often the program was killed before its new save was kept, and after.
    kept = {"old": 0, "new": 0}
    with open(os.path.join(install, "stderr.txt"), "wb") as errors:
        got, old = first_save(command, env, errors, install)
        failures += got
        new = old
        number = 0
        while not failures and number < rounds:
            number += 1
            got, resumed, killed = round_over(command, env, errors, install, each, old, new, number)
            failures += got
            if resumed is not None:
                if number > 1:
                    kept["old" if resumed == old else "new"] += 1
                old, new = resumed, killed
    print("%d rounds: the old save resumed after %d kills, the new one after %d" %
          (number, kept["old"], kept["new"]))
    window_capture.report(failures, os.path.join(install, "stderr.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
