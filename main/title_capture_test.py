#!/usr/bin/python3
"""The player as shipped, run at its own pace under the test's X display,
typed into with xdotool and captured with xwd. A quick-played run goes
straight into play and saves progress.msgpack at once; Escape asks whether
to quit, whose Yes goes back to the title, whose Quit ends the run with
status 0. A second run over that progress opens the title's settings
overlay: the next language and one step down of the music volume, then
closing it, store only those (settings.msgpack, language.txt) and the
menu is in the new language; Quit ends that run with status 0 too. Then
the saved progress is damaged (a well-formed record naming a map the game
does not have): with its backup beside it the title resumes the backup;
without one the file is kept aside and the title offers a new game only.

  title_capture_test.py [--wine] [--write-references] PLAYER DATA REFERENCES ARTIFACTS

PLAYER is the player (player.exe, run under Wine, with --wine), DATA the
sample game's folder, REFERENCES the folder of the reference pictures
<capture>.png (made once with --write-references and checked by eye),
ARTIFACTS where the captures of this run are written.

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
TITLE_JA = "ランタンの小道"  # its name in Japanese, the window's title in that language
# Seconds for a widget's fade (5 ticks) and for a scene's (60 ticks out and
# in), with room for a slow machine.
WIDGET_SETTLES = 1.0
SCENE_SETTLES = 2.5
# Seconds a key is held and then up: a tick must see each.
KEY_HELD = "0.3"
# How long the program may take to start, and to end after its Quit.
START_LIMIT = 60
END_LIMIT = 60

# Each step: the keys typed, the seconds to wait, the capture taken then
# (or None) and the window's title after the keys (None: as it was).
# The first run: quick play, the quit question, Yes, the title's Quit (the
# focus on Resume Game over the saved progress: down twice).
QUICKPLAY_STEPS = [
    (["Escape"], WIDGET_SETTLES, "quickplay-quit-question", None),
    (["Up", "Return"], SCENE_SETTLES, "quickplay-back-at-title", None),
    (["Down", "Down", "Return"], 0, None, None),
]
# The second run: the title's Settings (two down from Resume Game); in the
# overlay, the focus on the language, two languages on (its list is English,
# Arabic, Japanese), down to the music volume, one step lower, then cancel,
# which closes it; the menu's focus stays on Settings, one above Quit.
SETTINGS_STEPS = [
    (["Down", "Return"], WIDGET_SETTLES, "settings", None),
    (["Right", "Right", "Down", "Left", "x"], WIDGET_SETTLES, "title-in-the-new-language", TITLE_JA),
    (["Down", "Return"], 0, None, None),
]
# What the second run stores: the music volume 90, the rest as it was, and
# the language chosen.
SAVED_SETTINGS = {"bgmMute": 10, "seMute": 0, "vibrationDisabled": False, "gamepadStyle": "", "fullscreen": False}
SAVED_LANGUAGE = "ja"

# A saved progress that the loader's check of its structure lets through
# but the game cannot resume: its current map has a key no map has.
DAMAGED_PROGRESS = b"\x81\xaacurrentMap\x81\xa3zzz\x01"
# The third and fourth runs: the title over the damaged progress (in
# Japanese now), then its Quit: from Resume Game over the backup, from New
# Game without one.
OVER_BACKUP_STEPS = [(["Down", "Down", "Return"], 0, None, None)]
WITHOUT_BACKUP_STEPS = [(["Down", "Down", "Down", "Return"], 0, None, None)]
# What the log says in each case.
BACKUP_TAKEN = "storage: using the backup progress.msgpack.back in place of the damaged progress.msgpack"
NOTHING_USABLE = "sceneimpl: no saved progress is usable; the title offers a new game only"


def where(install, name):
    """The path of the first file of that name under the install folder;
    None without one."""
    for root, _, files in os.walk(install):
        if name in files:
            return os.path.join(root, name)
    return None


def stored(install, name):
    """The bytes of the first file of that name under the install folder;
    None without one."""
    path = where(install, name)
    if path is None:
        return None
    with open(path, "rb") as f:
        return f.read()


def wait_for(what, seconds):
    """Polls `what` until it gives something other than None or the time is
    up; its last answer."""
    end = time.monotonic() + seconds
    got = what()
    while got is None and time.monotonic() < end:
        time.sleep(0.1)
        got = what()
    return got


class Run:
    """The player's process and its window."""

    def __init__(self, command, env, errors):
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=errors, stderr=errors, env=env)
        self.title = TITLE

    def capture(self):
        x, y, w, h = window_capture.window_area(self.title, WIDTH, HEIGHT)
        return window_capture.capture().crop((x, y, x + w, y + h))

    def press(self, keys):
        """Each key held, then let go, long enough for a tick to see it on a
        busy machine."""
        window = window_capture.visible_windows(self.title)[-1]
        window_capture.press_keys(window, keys, KEY_HELD)

    def steps(self, steps, each):
        """Types each step's keys, waits and captures; the failures."""
        failures = []
        for keys, settle, name, retitled in steps:
            if self.process.poll() is not None:
                return failures + ["the program ended before the keys %s" % keys]
            self.press(keys)
            self.title = retitled or self.title
            time.sleep(settle)
            if name:
                failures += each(name, self.capture())
        return failures

    def end(self):
        """The exit status once the program has ended by itself, or None
        when it had to be stopped."""
        try:
            return self.process.wait(timeout=END_LIMIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def session(command, env, errors, name, steps, each, title=TITLE, ready=None):
    """A run of the player: once `ready` (given the run) has no failures
    and its window shows, the first capture `name` after the scene's fade,
    then the steps, then its end by itself with status 0; the failures."""
    run = Run(command, env, errors)
    run.title = title
    failures = []
    try:
        if ready:
            failures += ready(run)
        if not failures:
            window_capture.visible_windows(title)
            time.sleep(SCENE_SETTLES)
            failures += each(name, run.capture())
            failures += run.steps(steps, each)
    finally:
        status = run.end()
    if status != 0:
        failures.append("the run of %s ended with status %s" % (name, status))
    return failures


def quickplay(command, env, errors, install, each):
    def saved(_):
        progress = wait_for(lambda: stored(install, "progress.msgpack"), START_LIMIT)
        if progress is None:
            return ["quick play saved no progress.msgpack"]
        if "currentMap" not in msgpack.unpackb(progress, raw=False, strict_map_key=False):
            return ["progress.msgpack is not a saved game: %r" % progress[:40]]
        return []

    return session(command[:-1] + ["-quickplay", command[-1]], env, errors, "quickplay", QUICKPLAY_STEPS, each,
                   ready=saved)


def settings(command, env, errors, install, each):
    failures = session(command, env, errors, "title-with-progress", SETTINGS_STEPS, each)
    saved = stored(install, "settings.msgpack")
    saved = saved and msgpack.unpackb(saved, raw=False)
    if saved != SAVED_SETTINGS:
        failures.append("settings.msgpack: %s, expected %s" % (saved, SAVED_SETTINGS))
    language = stored(install, "language.txt")
    if language is None or language.decode().strip() != SAVED_LANGUAGE:
        failures.append("language.txt: %r, expected %r" % (language, SAVED_LANGUAGE))
    return failures


def damaged(command, env, errors, install, each, name, steps, logged):
    """A run over the damaged progress: its title's capture, its Quit and
    the log's line."""
    failures = session(command, env, errors, name, steps, each, title=TITLE_JA)
    log = stored(install, "game.log") or b""
    if logged.encode() not in log:
        failures.append("the log of %s does not say %r" % (name, logged))
    return failures


def damage(install, backup):
    """Writes the damaged progress over the saved one, which becomes its
    backup (as a later save would leave it) or goes with its backup."""
    path = where(install, "progress.msgpack")
    if backup:
        shutil.copyfile(path, path + ".back")
    elif os.path.exists(path + ".back"):
        os.remove(path + ".back")
    with open(path, "wb") as f:
        f.write(DAMAGED_PROGRESS)
    return path


def main(argv):
    args = argv[1:]
    wine = "--wine" in args
    write = "--write-references" in args
    args = [a for a in args if not a.startswith("--")]
    if len(args) != 4 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    player, data, references, artifacts = args
    install = tempfile.mkdtemp(prefix="title-capture-")
    command, env = window_capture.program_command(player, ["-skip-splash"], data, install, wine)
    # The elder steps on the spot and the menu's focus glows: the run's own
    # pace catches them at another frame.
    each = window_capture.reference_checker(references, artifacts, write, 6, 1 / 50)

    with open(os.path.join(install, "output.txt"), "wb") as errors:
        failures = quickplay(command, env, errors, install, each)
        if not failures:
            failures += settings(command, env, errors, install, each)
        if not failures:
            path = damage(install, True)
            failures += damaged(command, env, errors, install, each, "title-over-the-backup", OVER_BACKUP_STEPS,
                                BACKUP_TAKEN)
        if not failures:
            damage(install, False)
            failures += damaged(command, env, errors, install, each, "title-without-usable-progress",
                                WITHOUT_BACKUP_STEPS, NOTHING_USABLE)
            folder = os.path.dirname(path)
            if not any(n.startswith("progress.msgpack.damaged-") for n in os.listdir(folder)):
                failures.append("the damaged progress was not kept aside: %s" % os.listdir(folder))
            if stored(install, "progress.msgpack") == DAMAGED_PROGRESS:
                failures.append("the damaged progress is still in place")
    window_capture.report(failures, os.path.join(install, "output.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
