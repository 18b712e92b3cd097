#!/usr/bin/python3
"""The player as shipped over saved progress that it cannot play as it is,
each with and without a good backup beside it, run at its own pace under
the test's X display and typed into with xdotool. A first run makes the
good save: quick play, then one step, which saves. Then, each from a copy
of that save:

- a saved game naming a map the game does not have (mapId 999), and an
  empty progress.msgpack (what a power loss leaves on some file systems):
  with the backup the title resumes it (Return on Resume Game), and its
  first step saves the backup's game one step on; without one the file is
  kept aside and Return starts a new game, which saves at its start;
- a named pipe in the place of progress.msgpack (a read that never
  returns; natively only): after 5 s the log reports it, the pipe is kept
  aside and the backup resumed as above; and a window closed while that
  read still waits ends the process normally all the same;
- a directory in the place of progress.msgpack.back: the resumed game's
  step saves (the directory kept aside), the run goes on.

Every run ends by the window's close, with status 0.

  damaged_saves_test.py [--wine] PLAYER DATA

PLAYER is the player (player.exe, run under Wine, with --wine), DATA the
sample game's folder. Needs DISPLAY (a private Xvfb), xdotool and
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

TITLE = "Lantern Path"  # the sample game's name, the window's title
KEY_HELD = "0.3"        # seconds a key is held, then up: a tick must see each
SCENE_SETTLES = 2.5     # seconds for a scene's fade, with room for a slow machine
START_LIMIT = 60        # seconds the program may take to start
SAVE_LIMIT = 20         # ... to save after a step
END_LIMIT = 30          # ... to end after its window's close
READ_PATIENCE = 5       # seconds after which a read of a save is given up
CLOUD = os.path.join("userdata", "42", "cloud")


def unpack(data):
    return msgpack.unpackb(data, raw=False, strict_map_key=False)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def place(save):
    """The player's map, room and tile in a saved game's bytes; None when it
    is not a saved game with a player."""
    try:
        current = unpack(save)["currentMap"]
        player = current["player"]
        return current["mapId"], current["roomId"], player["x"], player["y"]
    except (ValueError, KeyError, TypeError, msgpack.UnpackException):
        return None


class Run:
    """The player's process over an install folder, its window and its log."""

    def __init__(self, player, data, install, wine, flags=()):
        self.install = install
        self.cloud = os.path.join(install, CLOUD)
        command, env = window_capture.program_command(player, ["-skip-splash"] + list(flags), data, install, wine)
        self.output = open(os.path.join(install, "output.txt"), "ab")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.output,
                                        stderr=self.output, env=env)

    def log(self):
        return (read(os.path.join(self.install, "userdata", "42", "local", "game.log")) or b"").decode(errors="replace")

    def wait_for_log(self, texts, seconds):
        """Whether the log comes to hold one of `texts` within the time."""
        end = time.monotonic() + seconds
        while True:
            if any(text in self.log() for text in texts):
                return True
            if time.monotonic() >= end or self.process.poll() is not None:
                return False
            time.sleep(0.1)

    def press(self, keys):
        window = window_capture.visible_windows(TITLE)[-1]
        window_capture.run("xdotool", "windowfocus", "--sync", window)
        for key in keys:
            window_capture.run("xdotool", "keydown", key, "sleep", KEY_HELD, "keyup", key, "sleep", KEY_HELD)

    def save_after(self, keys):
        """Types the keys and waits for the save they make; its bytes, or None."""
        path = os.path.join(self.cloud, "progress.msgpack")
        before = os.stat(path).st_mtime_ns if os.path.isfile(path) else None
        self.press(keys)
        end = time.monotonic() + SAVE_LIMIT
        while time.monotonic() < end and self.process.poll() is None:
            if os.path.isfile(path) and os.stat(path).st_mtime_ns != before:
                time.sleep(0.2)  # the rename is the last step
                return read(path)
            time.sleep(0.1)
        return None

    def close(self):
        """Closes the window; the exit status, None when the process had to
        be killed."""
        try:
            if self.process.poll() is None:
                window_capture.close_window_of(self.process.pid)
            return self.process.wait(timeout=END_LIMIT)
        except (subprocess.TimeoutExpired, subprocess.CalledProcessError):
            self.process.kill()
            self.process.wait()
            return None
        finally:
            self.output.close()


def good_save(player, data, install, wine):
    """Quick play, then a step: the save of that step, with a player."""
    run = Run(player, data, install, wine, ["-quickplay"])
    failures, save = [], None
    try:
        window_capture.visible_windows(TITLE)
        if not run.wait_for_log(["request save progress: requestID: 1"], START_LIMIT):
            failures.append("quick play saved nothing")
        else:
            time.sleep(SCENE_SETTLES)
            save = run.save_after(["Right"])
            if save is None or place(save) is None:
                failures.append("the first step saved no game with a player: %r" % (save or b"")[:40])
    finally:
        status = run.close()
    if status != 0:
        failures.append("the quick play run ended with status %s" % status)
    return save, failures


def prepare(work, name, good, main, backup):
    """A fresh install folder whose progress.msgpack is made by `main` (a
    function of its path) and whose backup is the good save when `backup`."""
    install = os.path.join(work, name.replace(" ", "-"))
    cloud = os.path.join(install, CLOUD)
    os.makedirs(cloud)
    path = os.path.join(cloud, "progress.msgpack")
    main(path)
    if backup:
        with open(path + ".back", "wb") as f:
            f.write(good)
    return install


def write(content):
    def make(path):
        with open(path, "wb") as f:
            f.write(content)
    return make


def kept_aside(install, name):
    cloud = os.path.join(install, CLOUD)
    return any(n.startswith(name + ".damaged-") for n in os.listdir(cloud))


def resumes(player, data, install, wine, good, logged, what):
    """The title over a damaged save and its good backup: the log says
    `logged`, Return resumes, and the first step saves the backup's game one
    step on. The failures."""
    run = Run(player, data, install, wine)
    failures = []
    try:
        window_capture.visible_windows(TITLE)
        if not run.wait_for_log([logged], START_LIMIT):
            failures.append("%s: the log does not say %r" % (what, logged))
        time.sleep(SCENE_SETTLES)
        run.press(["Return"])
        time.sleep(SCENE_SETTLES)
        save = run.save_after(["Left"])
        was, now = place(good), save and place(save)
        if now is None:
            failures.append("%s: the resumed game's step saved no game" % what)
        elif now[:2] != was[:2] or abs(now[2] - was[2]) + abs(now[3] - was[3]) > 1:
            failures.append("%s: the step saved %s, not the backup's game %s one step on" % (what, now, was))
        if run.process.poll() is not None:
            failures.append("%s: the run ended after the step" % what)
    finally:
        status = run.close()
    if status != 0:
        failures.append("%s: the run ended with status %s" % (what, status))
    return failures


def starts_anew(player, data, install, wine, what):
    """The title over a damaged save without a backup: the file is kept
    aside, Return starts a new game, which saves. The failures."""
    run = Run(player, data, install, wine)
    failures = []
    try:
        window_capture.visible_windows(TITLE)
        if not run.wait_for_log(["sceneimpl: no saved progress is usable",
                                 "progress.msgpack has no usable backup; the game starts without it"], START_LIMIT):
            failures.append("%s: the log does not say that nothing is usable" % what)
        if not kept_aside(install, "progress.msgpack"):
            failures.append("%s: the damaged file was not kept aside" % what)
        time.sleep(SCENE_SETTLES)
        save = run.save_after(["Return"])
        if save is None or "currentMap" not in unpack(save):
            failures.append("%s: the new game saved nothing" % what)
    finally:
        status = run.close()
    if status != 0:
        failures.append("%s: the run ended with status %s" % (what, status))
    return failures


def closed_while_reading(player, data, install, wine):
    """The window closed while the read of a named pipe waits: the process
    ends, status 0."""
    run = Run(player, data, install, wine)
    window_capture.windows_of(run.process.pid)
    status = run.close()
    if "has not returned" in run.log():
        return ["the read had been given up before the window closed: the test shows nothing"]
    return [] if status == 0 else ["the run closed during a blocked read ended with status %s" % status]


def main(argv):
    parsed = window_capture.command_line(argv, __doc__, 2)
    if parsed is None:
        return 2
    (player, data), flags = parsed
    wine = "--wine" in flags
    work = tempfile.mkdtemp(prefix="damaged-saves-")
    first = os.path.join(work, "first")
    os.makedirs(first)
    good, failures = good_save(player, data, first, wine)
    if not failures:
        tree = unpack(good)
        tree["currentMap"]["mapId"] = 999
        no_map = msgpack.packb(tree, use_bin_type=True)
        backup_taken = "storage: using the backup progress.msgpack.back in place of the damaged progress.msgpack"
        for what, main_file in [("mapId 999", write(no_map)), ("empty file", write(b""))]:
            failures += resumes(player, data, prepare(work, what + " backup", good, main_file, True), wine, good,
                                backup_taken, what + " with backup")
            failures += starts_anew(player, data, prepare(work, what + " alone", good, main_file, False), wine,
                                    what + " alone")
        # A named pipe is a file of Linux; under Wine it is not what a
        # Windows folder holds.
        if not wine:
            failures += closed_while_reading(player, data, prepare(work, "pipe closed", good, os.mkfifo, True), wine)
            pipe = prepare(work, "pipe backup", good, os.mkfifo, True)
            failures += resumes(player, data, pipe, wine, good,
                                "storage: reading progress.msgpack has not returned in %d s" % READ_PATIENCE,
                                "named pipe with backup")
            if not kept_aside(pipe, "progress.msgpack"):
                failures.append("named pipe: not kept aside")
        stray = prepare(work, "stray backup", good, write(good), False)
        os.makedirs(os.path.join(stray, CLOUD, "progress.msgpack.back", "inside"))
        failures += resumes(player, data, stray, wine, good, "params lang", "directory for the backup")
        if not kept_aside(stray, "progress.msgpack.back"):
            failures.append("directory for the backup: not kept aside")
    output = os.path.join(work, "output.txt")
    with open(output, "ab"):
        pass
    window_capture.report(failures, output, work)
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
