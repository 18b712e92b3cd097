#!/usr/bin/python3
"""The sample game played through the program as shipped, under the test's
X display: play_probe (play_probe.cpp) runs the real entry, shell, loader
and scenes and holds the game still between steps, while this test types
into its window with xdotool and captures it with xwd. From the title it
starts a new game, walks to the elder, talks, takes the choice, steps on
and goes back to the title through the quit question; a second run resumes
the saved game. Each capture is compared with its reference picture (made
once with --write-references and checked by eye) and kept in the artifact
folder; the saved progress is read with python3-msgpack.

  play_capture_test.py [--wine] [--write-references] PROBE DATA REFERENCES ARTIFACTS

PROBE is play_probe (play_probe.exe, run under Wine, with --wine), DATA the
sample game's folder, REFERENCES the folder of the reference pictures
<capture>.png, ARTIFACTS where the captures of this run are written.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo, python3-pil and
python3-msgpack.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import msgpack

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import window_capture  # noqa: E402

WIDTH, HEIGHT = 1280, 720  # the window the program opens
TITLE = "Lantern Path"     # the sample game's name, the window's title
FADE = 30                  # ticks of a fade between title and play
END = "end"                # a step after which the program ends by itself

# The first run: (what is typed, ticks run after it, capture or None). A key
# is held for 3 ticks, which is one step on the map. The last step's ticks
# are the most the run may take to end (the title's Quit fades out first).
FIRST_RUN = [
    (None, FADE + 10, "title"),
    ("Return", 2 * FADE + 10, "new-game"),
    # Round the pond to the tile right of the elder and turn to face him.
    ("Up", 16, None),
    ("Right", 16, None),
    ("Right", 16, None),
    ("Up", 16, None),
    ("Up", 16, None),
    ("Up", 16, None),
    ("Left", 16, None),
    ("Left", 16, "at-elder"),
    ("Return", 200, "hello"),
    ("Return", 200, "ask"),
    ("Return", 60, "choice"),
    ("Return", 200, "thanks"),
    ("Return", 60, None),
    ("Right", 30, "stepped"),
    ("Escape", 20, "quit-question"),
    ("Up", 10, None),
    ("Return", 2 * FADE + 20, "back-at-title"),
    ("Down", 10, None),
    ("Down", 10, "quit-focused"),
    ("Return", FADE + 30, END),
]
# The second run, over the progress of the first: Resume Game, then the
# title's Quit once back there.
SECOND_RUN = [
    (None, FADE + 10, "title-with-progress"),
    ("Return", 2 * FADE + 10, "resumed"),
    ("Escape", 20, None),
    ("Up", 10, None),
    ("Return", 2 * FADE + 20, None),
    ("Down", 10, None),
    ("Down", 10, None),
    ("Return", FADE + 30, END),
]
# Where the first run's last save leaves the player: the map, the room and
# the tile at the elder's side, saved as its last step began (a move the
# player starts saves first).
SAVED_AT = (1, 1, 5, 2)


class Probe:
    """The probe's process, stepped through its holds."""

    def __init__(self, command, env, errors, title=TITLE):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors,
                                        env=env)
        self.title = title  # the window's title: the game's name in the interface language
        self.window = None

    def held(self):
        """Waits for the next hold: the ticks so far and whether the game's
        first scene is current; None once the program has ended."""
        for line in self.process.stdout:
            words = line.decode().split()
            if words and words[0] == "held":
                return int(words[1]), words[2] == "1"
        return None

    def first_scene(self):
        """Runs the ticks up to the game's first scene; its first hold
        (None once the program has ended)."""
        held = self.held()
        while held is not None and not held[1]:
            held = self.run(1)
        return held

    def run(self, ticks):
        try:
            self.process.stdin.write(b"run %d\n" % ticks)
            self.process.stdin.flush()
        except BrokenPipeError:
            return None
        return self.held()

    def focus(self):
        if self.window is None:
            self.window = window_capture.run("xdotool", "search", "--sync", "--onlyvisible", "--name",
                                             "^%s$" % self.title).split()[-1]
            window_capture.run("xdotool", "windowmove", self.window, "0", "0")
        window_capture.run("xdotool", "windowfocus", "--sync", self.window)
        time.sleep(0.2)  # Wine's window takes the focus once it has handled the event

    def key(self, name, ticks):
        """The key held for `ticks` ticks, then let go; the hold after them
        (None once the program has ended)."""
        self.focus()
        window_capture.run("xdotool", "keydown", name)
        held = self.run(ticks)
        if held is not None:
            self.focus()
        window_capture.run("xdotool", "keyup", name)
        return held

    def capture(self):
        x, y, w, h = window_capture.window_area(self.title, WIDTH, HEIGHT)
        return window_capture.capture().crop((x, y, x + w, y + h))

    def end(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        try:
            return self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def play(command, env, errors, steps, each, title=TITLE):
    """Runs the probe through the steps; each capture goes to `each`. The
    failures and the program's exit status."""
    probe = Probe(command, env, errors, title)
    failures = []
    try:
        held = probe.first_scene()
        for typed, ticks, name in steps:
            if held is None:
                failures.append("the program ended before the step %s %s" % (typed, name))
                break
            if typed:
                held = probe.key(typed, 3)
            if held is not None:
                held = probe.run(ticks)
            if name == END:
                if held is not None:
                    failures.append("the program still runs after its Quit")
            elif name and held is not None:
                failures += each(name, probe.capture())
    finally:
        status = probe.end()
    return failures, status


def saved_player(install):
    """The player's map, room and tile in the saved progress; None without
    a saved player."""
    for root, _, files in os.walk(install):
        if "progress.msgpack" in files:
            with open(os.path.join(root, "progress.msgpack"), "rb") as f:
                game = msgpack.unpackb(f.read(), raw=False, strict_map_key=False)
            current = game.get("currentMap") or {}
            player = current.get("player")
            if not player:
                return None
            return current["mapId"], current["roomId"], player["x"], player["y"]
    return None


def main(argv):
    args = argv[1:]
    wine = "--wine" in args
    write = "--write-references" in args
    args = [a for a in args if not a.startswith("--")]
    if len(args) != 4 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    probe, data, references, artifacts = args
    install = tempfile.mkdtemp(prefix="play-capture-")
    command, env = window_capture.program_command(probe, ["-skip-splash"], data, install, wine)
    # The elder's steps and the typing cursor may fall a frame apart.
    each = window_capture.reference_checker(references, artifacts, write, 6, 1 / 100)

    failures = []
    with open(os.path.join(install, "stderr.txt"), "wb") as errors:
        got, status = play(command, env, errors, FIRST_RUN, each)
        failures += got
        if status != 0:
            failures.append("the first run ended with status %s" % status)
        saved = saved_player(install)
        if saved != SAVED_AT:
            failures.append("the first run saved the player at %s, not %s" % (saved, SAVED_AT))
        got, status = play(command, env, errors, SECOND_RUN, each)
        failures += got
        if status != 0:
            failures.append("the second run ended with status %s" % status)
    window_capture.report(failures, os.path.join(install, "stderr.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
