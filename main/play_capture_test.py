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
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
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
    # Up past the pond to the tile right of the elder and turn to face him.
    ("Up", 16, None),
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


# The keys the tests type, by xdotool's name, as the probe names them.
KEYS = {"Return": "Enter", "Escape": "Escape", "Up": "ArrowUp", "Down": "ArrowDown", "Left": "ArrowLeft",
        "Right": "ArrowRight"}
# The most frames a typed key or a pointer event may take to reach the
# program's sample of the input (the window's focus first, under Wine).
INPUT_FRAMES = 600
# The program runs no frame while its window lacks the keyboard focus, and
# on a display without a window manager a window that goes away (a program
# killed) leaves the focus on no window: a hold that is this many seconds
# late gives the program's window the focus, and one that has not come in
# HOLD_SECONDS ends the test.
FOCUS_AFTER = 2
HOLD_SECONDS = 300


class InputLost(RuntimeError):
    """What the test typed or clicked never reached the program."""


class Stalled(RuntimeError):
    """The program stopped holding: no hold came in HOLD_SECONDS."""


class Probe:
    """The probe's process, stepped through its holds. At each hold it
    reports the input the next tick reads, and the test runs ticks only
    once that is what it typed: the ticks of a run see the same input
    however long the typing took."""

    def __init__(self, command, env, errors, title=TITLE, size=(WIDTH, HEIGHT), screen_width=960):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors,
                                        env=env)
        # The program's lines, read on a thread of their own so that a wait
        # for a hold has a bound; None once its output has ended.
        self.lines = queue.Queue()
        threading.Thread(target=self.read_lines, daemon=True).start()
        self.title = title  # the window's title: the game's name in the interface language
        self.size = size    # the window's
        self.scale = size[0] / screen_width  # window pixels per pixel of the game's screen
        self.window = None
        self.last = None    # the last hold
        self.at = (0, 0)    # where the pointer was last moved to, in the game screen's pixels
        # At the last hold: the frames drawn, the game thread's processor
        # seconds, and the input: the keys down (the probe's names), the
        # cursor in the game screen's pixels, the mouse buttons down.
        self.frames, self.cpu = 0, 0.0
        self.keys, self.cursor, self.buttons = set(), (0, 0), set()

    def read_lines(self):
        for line in self.process.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def next_line(self):
        """The program's next line, None once its output has ended. A
        line that is late gives the program's window the focus, once every
        FOCUS_AFTER seconds; Stalled after HOLD_SECONDS."""
        deadline = time.monotonic() + HOLD_SECONDS
        while True:
            try:
                return self.lines.get(timeout=FOCUS_AFTER)
            except queue.Empty:
                pass
            if time.monotonic() >= deadline:
                raise Stalled("the program held no more in %d s (its window %s, the keyboard's %s)" %
                              (HOLD_SECONDS, self.window, window_capture.keyboard_window()))
            self.take_focus()

    def take_focus(self):
        """Gives the program's window the keyboard focus, when it has a
        window (it has no title before the game has loaded: it is found by
        its process); without waiting for the focus to arrive."""
        window = self.window
        if window is None:
            found = window_capture.search_now("--pid", str(self.process.pid)) or window_capture.search_now(
                "--name", "^%s$" % self.title)
            window = found[-1] if found else None
        if window is not None and window_capture.keyboard_window() != window:
            subprocess.run(["xdotool", "windowfocus", window], capture_output=True,
                           timeout=window_capture.TOOL_SECONDS)

    def held(self):
        """Waits for the next hold: the ticks so far and whether the game's
        first scene is current; None once the program has ended."""
        while (line := self.next_line()) is not None:
            words = line.decode().split()
            if words and words[0] == "held":
                self.frames, self.cpu = int(words[3]), float(words[4])
                names = lambda word: set() if word == "-" else set(word.split(","))
                self.keys, self.buttons = names(words[5]), names(words[8])
                self.cursor = (int(words[6]), int(words[7]))
                self.last = int(words[1]), words[2] == "1"
                return self.last
        return None

    def first_scene(self):
        """Runs the ticks up to the game's first scene; its first hold
        (None once the program has ended)."""
        held = self.held()
        while held is not None and not held[1]:
            held = self.run(1)
        return held

    def send(self, line):
        try:
            self.process.stdin.write(line.encode() + b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            return None
        return self.held()

    def run(self, ticks):
        return self.send("run %d" % ticks)

    def wait_for(self, reached, what):
        """Lets frames pass without a tick until the probe's sample of the
        input is as `reached` (called with the probe) says; the hold then
        (None once the program has ended). InputLost after INPUT_FRAMES."""
        for _ in range(INPUT_FRAMES):
            if reached(self):
                return self.last
            if self.send("wait") is None:
                return None
        raise InputLost("%s never reached the program (keys %s, cursor %s, buttons %s)" %
                        (what, sorted(self.keys), self.cursor, sorted(self.buttons)))

    def focus(self):
        # The window stays where the program put it: Wine's windows are not
        # managed here, and one moved behind Wine's back (xdotool
        # windowmove) took the pointer as if it were still where it was and
        # no longer got its presses with OpenGL. Where the window is, is
        # asked each time (window_capture.window_area).
        # The program's own window, found by its process where the display
        # knows it (not under Wine): a window of the same title may still be
        # that of a program killed just before.
        if self.window is None:
            mine = window_capture.search_now("--all", "--pid", str(self.process.pid), "--name", "^%s$" % self.title)
            self.window = mine[-1] if mine else window_capture.visible_windows(self.title)[-1]
        window_capture.run("xdotool", "windowfocus", "--sync", self.window)
        time.sleep(0.2)  # Wine's window takes the focus once it has handled the event

    def key(self, name, ticks):
        """The key held for `ticks` ticks, then let go; the hold after the
        program has seen it let go (None once the program has ended)."""
        self.focus()
        window_capture.send_to_window(self.window, "keydown", name)
        held = self.wait_for(lambda p: KEYS[name] in p.keys, "the key %s" % name)
        if held is not None:
            held = self.run(ticks)
        if held is not None:
            self.focus()
            window_capture.send_to_window(self.window, "keyup", name)
        else:
            window_capture.run("xdotool", "keyup", name)  # the program has ended: the key is only let go
        if held is not None:
            held = self.wait_for(lambda p: KEYS[name] not in p.keys, "the release of %s" % name)
        return held

    def pointer(self, x, y, hold):
        """The pointer moved to (x, y) in the window, the mouse buttons as
        they are, then `hold` ticks; the hold after them (None once the
        program has ended)."""
        self.focus()
        left, top, _, _ = window_capture.window_area(self.title, *self.size)
        window_capture.run("xdotool", "mousemove", str(left + x), str(top + y))
        self.at = (int(x / self.scale), int(y / self.scale))
        held = self.wait_for(Probe.near, "the pointer at %s" % (self.at,))
        return held if held is None else self.run(hold)

    def near(self):
        """Whether the cursor is where the pointer was last moved to."""
        return all(abs(got - want) <= 1 for got, want in zip(self.cursor, self.at))

    def press(self, hold):
        """The first mouse button pressed where the pointer is, then `hold`
        ticks; the hold after them (None once the program has ended)."""
        window_capture.run("xdotool", "mousedown", "1")
        held = self.wait_for(lambda p: p.near() and "left" in p.buttons, "the press at %s" % (self.at,))
        return held if held is None else self.run(hold)

    def release(self):
        """The first mouse button let go; the hold once the program has
        seen it (None once the program has ended)."""
        window_capture.run("xdotool", "mouseup", "1")
        return self.wait_for(lambda p: "left" not in p.buttons, "the release at %s" % (self.at,))

    def click(self, x, y, ticks, hold):
        """A press of the first mouse button at (x, y) in the window: the
        pointer there for `hold` ticks, the button down for `hold` ticks,
        then `ticks` more; the hold after them (None once the program has
        ended)."""
        held = self.pointer(x, y, hold)
        held = held if held is None else self.press(hold)
        held = held if held is None else self.release()
        return held if held is None else self.run(ticks)

    def capture(self):
        x, y, w, h = window_capture.window_area(self.title, *self.size)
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
    except InputLost as lost:
        failures.append(str(lost))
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


def arguments(argv, usage):
    """A play test's command line: the paths PROBE DATA REFERENCES
    ARTIFACTS, and whether --wine and --write-references are given; None,
    the usage printed, for another one or without DISPLAY."""
    parsed = window_capture.command_line(argv, usage, 4)
    if parsed is None:
        return None
    paths, flags = parsed
    return paths, "--wine" in flags, "--write-references" in flags


def drivers(wine):
    """The graphics drivers a test plays with: under Wine each of the
    Windows build's, natively the one there is (None)."""
    return ["directx", "opengl"] if wine else [None]


def run_with_each_driver(argv, usage, run):
    """A play test's main: its command line read (status 2 when it is
    wrong), then run(paths, wine, write, driver) with each driver, which
    gives the run's failures; status 1 when any failed."""
    parsed = arguments(argv, usage)
    if parsed is None:
        return 2
    paths, wine, write = parsed
    failures = []
    for driver in drivers(wine):
        failures += run(paths, wine, write, driver)
    return 1 if failures else 0


def with_driver(env, artifacts, driver):
    """A run's environment with the graphics driver chosen, the folder of
    its captures and the prefix of its failures."""
    if not driver:
        return env, artifacts, ""
    return dict(env, VESKEL_GRAPHICS_LIBRARY=driver), os.path.join(artifacts, driver), driver + ": "


def main(argv):
    parsed = arguments(argv, __doc__)
    if parsed is None:
        return 2
    (probe, data, references, artifacts), wine, write = parsed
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
