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

# The first run: (what is typed, ticks run after it, capture or None). A key
# is held for the ticks of "down" and let go before the ticks of the step.
FIRST_RUN = [
    (None, FADE + 10, "title"),
    ("Return", 2 * FADE + 10, "new-game"),
    ("Up", 20, None),
    ("Right", 36, None),
    ("Up", 70, "at-elder"),
    ("Left", 20, None),
    ("Return", 90, "hello"),
    ("Return", 90, "ask"),
    ("Return", 40, "choice"),
    ("Return", 90, "thanks"),
    ("Return", 30, None),
    ("Right", 30, "stepped"),
    ("Escape", 20, "quit-question"),
    ("Left", 4, None),
    ("Return", 2 * FADE + 20, "back-at-title"),
]
# The second run, over the progress of the first: Resume Game.
SECOND_RUN = [
    (None, FADE + 10, "title-with-progress"),
    ("Return", 2 * FADE + 10, "resumed"),
]


class Probe:
    """The probe's process, stepped through its holds."""

    def __init__(self, command, env, errors):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors,
                                        env=env)
        self.window = None

    def held(self):
        """Waits for the next hold: the ticks so far and whether the game's
        first scene is current."""
        for line in self.process.stdout:
            words = line.decode().split()
            if words and words[0] == "held":
                return int(words[1]), words[2] == "1"
        raise RuntimeError("the probe ended before its hold")

    def run(self, ticks):
        self.process.stdin.write(b"run %d\n" % ticks)
        self.process.stdin.flush()
        return self.held()

    def focus(self):
        if self.window is None:
            self.window = window_capture.run("xdotool", "search", "--sync", "--onlyvisible", "--name",
                                             "^%s$" % TITLE).split()[-1]
            window_capture.run("xdotool", "windowmove", self.window, "0", "0")
        window_capture.run("xdotool", "windowfocus", "--sync", self.window)
        time.sleep(0.2)  # Wine's window takes the focus once it has handled the event

    def key(self, name, ticks):
        """The key held for `ticks` ticks, then let go."""
        self.focus()
        window_capture.run("xdotool", "keydown", name)
        self.run(ticks)
        self.focus()
        window_capture.run("xdotool", "keyup", name)

    def capture(self):
        x, y, w, h = window_capture.window_area(TITLE, WIDTH, HEIGHT)
        return window_capture.capture().crop((x, y, x + w, y + h))

    def end(self):
        self.process.stdin.close()
        try:
            return self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def play(command, env, errors, steps, each):
    """Runs the probe through the steps; each capture goes to `each`. The
    failures and the program's exit status."""
    probe = Probe(command, env, errors)
    failures = []
    try:
        _, ready = probe.held()
        while not ready:
            _, ready = probe.run(1)
        for typed, ticks, name in steps:
            if typed:
                probe.key(typed, 3)
            probe.run(ticks)
            if name:
                failures += each(name, probe.capture())
    finally:
        status = probe.end()
    return failures, status


def saved_player(install):
    """The player's map, room and tile in the saved progress."""
    for root, _, files in os.walk(install):
        if "progress.msgpack" in files:
            with open(os.path.join(root, "progress.msgpack"), "rb") as f:
                game = msgpack.unpackb(f.read(), raw=False, strict_map_key=False)
            current = game["currentMap"]
            player = current["player"]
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
    os.makedirs(artifacts, exist_ok=True)
    install = tempfile.mkdtemp(prefix="play-capture-")
    env = dict(os.environ, PLAYER_STEAM_USER_ID="42")
    command = [probe, "-skip-splash", data]
    if wine:
        to_windows = lambda path: window_capture.run("winepath", "-w", path).strip()
        env["PLAYER_STEAM_INSTALL_DIR"] = to_windows(install)
        command = ["wine", probe, "-skip-splash", to_windows(data)]
        env.setdefault("WINEDEBUG", "-all")
    else:
        env["PLAYER_STEAM_INSTALL_DIR"] = install

    def each(name, picture):
        picture.save(os.path.join(artifacts, name + ".png"))
        if write:
            os.makedirs(references, exist_ok=True)
            picture.save(os.path.join(references, name + ".png"))
            return []
        # The elder's steps and the typing cursor may fall a frame apart.
        return window_capture.compare_with_reference(picture, os.path.join(references, name + ".png"), name, 6,
                                                     1 / 100)

    failures = []
    with open(os.path.join(install, "stderr.txt"), "wb") as errors:
        got, status = play(command, env, errors, FIRST_RUN, each)
        failures += got
        if status != 0:
            failures.append("the first run ended with status %s" % status)
        saved = saved_player(install)
        if saved is None:
            failures.append("the first run saved no progress")
        got, status = play(command, env, errors, SECOND_RUN, each)
        failures += got
        if status != 0:
            failures.append("the second run ended with status %s" % status)
    for failure in failures:
        print(failure)
    if failures:
        with open(os.path.join(install, "stderr.txt"), "rb") as f:
            sys.stdout.write(f.read().decode(errors="replace"))
        for root, _, files in os.walk(install):
            if "game.log" in files:
                with open(os.path.join(root, "game.log"), "rb") as f:
                    sys.stdout.write(f.read().decode(errors="replace"))
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
