#!/usr/bin/python3
"""The sample game in a portrait window through the program as shipped
(play_probe, stepped as play_capture_test.py steps it, its window opened
540 x 960 through PLAYER_PROBE_WINDOW): the game lays itself out in
portrait at its first layout, so its title is the portrait title view and
its settings are the two portrait settings scenes. A player's pointer goes
from the title's settings button to the settings, their credits roll and
its close, the game config (advanced settings), where the music slider is
dragged to half, the vibration switch turned off and Japanese taken in the
language popup, then back through the settings to the title, now in
Japanese, whose start key begins a new game; the window's close ends the
program with status 0. The stored settings (settings.msgpack, read with
python3-msgpack) and the stored language (language.txt) are checked after
the steps that change them. Each capture is compared with its reference
picture (made once with --write-references and checked by eye) and kept in
the artifact folder (<driver>/ under Wine, which plays it once with each
graphics driver; Direct3D 12, which filters the scaled screen's edges a
little unlike OpenGL, against the references in REFERENCES/directx).

  portrait_capture_test.py [--wine] [--write-references] PROBE DATA REFERENCES ARTIFACTS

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

import msgpack

import play_capture_test as play
import window_capture  # play_capture_test puts its folder on the path

WINDOW = (540, 960)
# The game's screen in a 540 x 960 window: 480 wide, 480 * 960 / 540 high.
SCREEN_WIDTH = 480
UNIT = 3  # pixels of the game's screen in a unit of the portrait widgets
TITLES = {"en": "Lantern Path", "ja": "ランタンの小道"}
FADE = play.FADE


def at(ux, uy):
    """The window pixel at the middle of the portrait widgets' unit (ux, uy)."""
    scale = WINDOW[0] / SCREEN_WIDTH
    return round((UNIT * ux + UNIT / 2) * scale), round((UNIT * uy + UNIT / 2) * scale)


# Where the widgets are, in units, on a 480 x 853 screen (160 x 284 units;
# no extra bottom row): the middles of their touch areas.
SETTINGS_ICON = (142, 274)   # the title's settings button, 12 x 12 at (136, 268)
ADVANCED = (80, 49)          # the settings' first row, 120 x 20 at (20, 39)
CREDITS = (80, 73)           # their second row
BACK = (80, 266)             # the close button of both scenes, at (20, 256)
CREDITS_CLOSE = (147, 11)    # the credits' close button, 14 x 14 at (140, 4)
LANGUAGE = (80, 73)          # the advanced settings' language button, row 1
BGM_HANDLE = (118, 96)       # the music slider (84, 93), 34 wide, at 100
BGM_HALF = (101, 96)         # half way along it: 50
VIBRATION = (116, 145)       # the vibration switch, 48 x 16 at (92, 137)
# The language popup (4, 33), its buttons 68 x 20 at (6 + 72 * (i % 2),
# 14 + 8 + 24 * (i // 2)) in it for the project's i-th language: English,
# Arabic, Japanese.
JAPANESE = (4 + 6 + 34, 33 + 46 + 10)


def stored(install, name):
    """The file `name` in the Steam stand-in's user 42's local folder, its
    bytes; None without it."""
    path = os.path.join(install, "userdata", "42", "local", name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def settings_failures(install, want):
    """The stored settings against the fields `want` holds."""
    data = stored(install, "settings.msgpack")
    if data is None:
        return ["no settings.msgpack stored"]
    try:
        got = msgpack.unpackb(data, raw=False, strict_map_key=False)
    except (ValueError, msgpack.UnpackException) as error:
        return ["settings.msgpack does not read: %s" % error]
    return ["settings.msgpack: %s is %r, not %r" % (key, got.get(key), value)
            for key, value in want.items() if got.get(key) != value]


def language_failures(install, want):
    data = stored(install, "language.txt")
    got = None if data is None else data.decode(errors="replace").strip()
    return [] if got == want else ["language.txt holds %r, not %r" % (got, want)]


# Each step: (what is done, capture or None, what is stored then or None,
# the window's title after it or None). What is done: ("click", (ux, uy),
# ticks after), ("drag", (ux, uy), (ux, uy), ticks after), ("key", name,
# ticks after) or ("ticks", n). What is stored: a function of the install
# folder giving the failures.
STEPS = [
    (("ticks", FADE + 10), "title", None, None),
    (("click", SETTINGS_ICON, 10), "settings", None, None),
    (("click", CREDITS, 120), "credits", None, None),
    (("click", CREDITS_CLOSE, 10), None, None, None),
    (("click", ADVANCED, 10), "advanced", None, None),
    # The music's volume: the slider's value stored as 100 minus it, once
    # the slider is let go; the sound effects' stay at 100.
    (("drag", BGM_HANDLE, BGM_HALF, 10), "music-half", lambda i: settings_failures(i, {"bgmMute": 50, "seMute": 0}),
     None),
    (("click", VIBRATION, 10), "vibration-off", lambda i: settings_failures(i, {"vibrationDisabled": True}), None),
    (("click", LANGUAGE, 10), "languages", None, None),
    (("click", JAPANESE, 10), "advanced-ja", lambda i: language_failures(i, "ja"), TITLES["ja"]),
    (("click", BACK, 10), "settings-ja", None, None),
    (("click", BACK, 10), "title-ja", None, None),
    # The start key: a new game, its first room in portrait.
    (("key", "Return", 2 * FADE + 10), "new-game", None, None),
]
HOLD = 3  # ticks a key, or the pointer before and while it is pressed, is held


def within(check, install):
    """The failures of `check` once it has none or after 5 s: the stores run
    on background tasks, which the held game lets run."""
    failures = check(install)
    for _ in range(50):
        if not failures:
            break
        time.sleep(0.1)
        failures = check(install)
    return failures


def drag(probe, start, end, ticks):
    """The first button pressed at `start`, the pointer moved to `end` while
    it is down, then let go; the hold after `ticks` more."""
    held = probe.pointer(*at(*start), HOLD)
    held = held if held is None else probe.press(HOLD)
    held = held if held is None else probe.pointer(*at(*end), HOLD)
    held = held if held is None else probe.release()
    return held if held is None else probe.run(ticks)


def play_portrait(probe, install, each):
    """The steps; the failures."""
    failures = []
    held = probe.first_scene()
    for done, capture, check, title in STEPS:
        if held is None:
            return failures + ["the program ended before the step %s %s" % (done, capture)]
        if done[0] == "click":
            held = probe.click(*at(*done[1]), done[2], HOLD)
        elif done[0] == "drag":
            held = drag(probe, done[1], done[2], done[3])
        elif done[0] == "key":
            held = probe.key(done[1], HOLD)
            held = held if held is None else probe.run(done[2])
        else:
            held = probe.run(done[1])
        if title:
            probe.title = title
        if held is not None and capture:
            failures += each(capture, probe.capture())
        if held is not None and check:
            failures += within(check, install)
    if held is None:
        return failures + ["the program ended before its window was closed"]
    # The window's close button: the program ends within a frame or two.
    window_capture.close_window(probe.title)
    for _ in range(play.INPUT_FRAMES):
        if probe.send("wait") is None:
            return failures
    return failures + ["the program still runs after its window was closed"]


def run_once(probe_path, data, references, artifacts, write, wine, driver):
    install = tempfile.mkdtemp(prefix="portrait-")
    command, env = window_capture.program_command(probe_path, ["-skip-splash"], data, install, wine)
    env["PLAYER_PROBE_WINDOW"] = "%dx%d" % WINDOW
    env, artifacts, prefix = play.with_driver(env, artifacts, driver)
    # Direct3D 12 filters the screen's scale of 1.125 a little unlike
    # OpenGL at the edges (the landscape's 4/3 alike): pictures of its own.
    if driver and os.path.isdir(os.path.join(references, driver)):
        references = os.path.join(references, driver)
    check = window_capture.reference_checker(references, artifacts, write, 6, 1 / 1000)
    each = lambda name, picture: [prefix + f for f in check(name, picture)]
    # The pointer away from the window, wherever an earlier run left it.
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    stderr = os.path.join(install, "stderr.txt")
    with open(stderr, "wb") as errors:
        probe = play.Probe(command, env, errors, TITLES["en"], WINDOW, SCREEN_WIDTH)
        try:
            failures = [prefix + f for f in play_portrait(probe, install, each)]
        except play.InputLost as lost:
            failures = [prefix + str(lost)]
        finally:
            status = probe.end()
    if status != 0:
        failures.append(prefix + "the program ended with status %s" % status)
    window_capture.report(failures, stderr, install)
    shutil.rmtree(install, ignore_errors=True)
    return failures


def main(argv):
    return play.run_with_each_driver(
        argv, __doc__, lambda paths, wine, write, driver: run_once(*paths, write, wine, driver))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
