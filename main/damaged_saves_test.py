#!/usr/bin/python3
"""The player as shipped over saved progress that it cannot play as it is,
each with and without a good backup beside it, run at its own pace under
the test's X display and typed into with xdotool. A first run makes the
good save: quick play, then one step, which saves. Then, each from a copy
of that save:

- saved games the game cannot play: one naming a map the game does not
  have (mapId 999), one whose player stands outside the room, one holding
  an item the game does not have, one that lost its variables entry, and
  an empty progress.msgpack (what a power loss leaves on some file
  systems): with a good backup the title resumes it (Return on Resume
  Game), and its first step saves the backup's game one step on; beside a
  backup just as damaged both are kept aside and Return starts a new game,
  which saves at its start;
- files of the wrong kind in the place of progress.msgpack (natively
  only: a named pipe, a link that leads nowhere, a link to /dev/zero):
  each is refused without being read, kept aside and the backup resumed as
  above; the run over the link to /dev/zero peaks within 100 MB of the run
  over the link that leads nowhere (the player's own memory);
- a directory or a link in a loop in the place of progress.msgpack.back:
  the resumed game's step saves (the thing kept aside), the run goes on;
- a file in the place of the cloud folder: it is kept aside and a new
  game saves;
- a save made in the middle of an event whose next commands save and then
  transfer to a room that a variable names and no map has (what no check
  before Resume can see): Return resumes it, its save leaves the backup
  beside it, the transfer fails in the first ticks and the save is refused;
  back at the title Return resumes the backup, whose step saves its game one
  step on, and the backup's bytes are still on disk;
- a slow disk (natively only): the harness holds a write lease on
  progress.msgpack, so the player's open waits, until the log says that the
  read is waited for; then the newest save, not its older backup, is
  resumed, nothing is kept aside, and its step saves it one step on;
- a named pipe in the place of game.log: it is kept aside, the log is a
  file, and the window's close ends the run (as it does over a pipe in the
  save's place).

Every run ends by the window's close, with status 0.

  damaged_saves_test.py [--wine] PLAYER DATA

PLAYER is the player (player.exe, run under Wine, with --wine), DATA the
sample game's folder. Needs DISPLAY (a private Xvfb), xdotool and
python3-msgpack.
"""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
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
MEMORY_LIMIT_KIB = 100 * 1024  # what a run over an endless save may take beyond the player's own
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
        window_capture.press_keys(window, keys, KEY_HELD)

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
    function of its path) and whose backup is the good save when `backup`
    is True, or made by `backup` when it is such a function."""
    install = os.path.join(work, name.replace(" ", "-").replace("/", ""))
    cloud = os.path.join(install, CLOUD)
    os.makedirs(cloud)
    path = os.path.join(cloud, "progress.msgpack")
    main(path)
    if backup is True:
        backup = write(good)
    if backup:
        backup(path + ".back")
    return install


def write(content):
    def make(path):
        with open(path, "wb") as f:
            f.write(content)
    return make


def kept_aside(install, name):
    cloud = os.path.join(install, CLOUD)
    return any(n.startswith(name + ".damaged-") for n in os.listdir(cloud))


def steps_on(run, good, step):
    """What is wrong with a step left of the game `good` (its save one tile
    on at most, in the same map and room) and the run after it."""
    save = run.save_after(["Left"])
    was, now = place(good), save and place(save)
    if now is None:
        return ["%s saved no game" % step]
    failures = []
    if now[:2] != was[:2] or abs(now[2] - was[2]) + abs(now[3] - was[3]) > 1:
        failures.append("%s saved %s, not the backup's game %s one step on" % (step, now, was))
    if run.process.poll() is not None:
        failures.append("%s: the run ended after it" % step)
    return failures


def resumes(player, data, install, wine, good, logged, what, watch=None):
    """The title over a damaged save and its good backup: the log says
    `logged`, Return resumes, and the first step saves the backup's game one
    step on. `watch`, when given, runs beside on a thread of its own with
    the run. The failures."""
    run = Run(player, data, install, wine)
    if watch is not None:
        threading.Thread(target=watch, args=(run,), daemon=True).start()
    failures = []
    try:
        window_capture.visible_windows(TITLE)
        if not run.wait_for_log([logged], START_LIMIT):
            failures.append("%s: the log does not say %r" % (what, logged))
        time.sleep(SCENE_SETTLES)
        run.press(["Return"])
        time.sleep(SCENE_SETTLES)
        failures += steps_on(run, good, "%s: the resumed game's step" % what)
    finally:
        status = run.close()
    if status != 0:
        failures.append("%s: the run ended with status %s" % (what, status))
    return failures


def starts_anew(player, data, install, wine, what):
    """The title over a damaged save and a backup just as damaged: both are
    kept aside, Return starts a new game, which saves. The failures."""
    run = Run(player, data, install, wine)
    failures = []
    try:
        window_capture.visible_windows(TITLE)
        if not run.wait_for_log(["sceneimpl: no saved progress is usable",
                                 "progress.msgpack has no usable backup; the game starts without it"], START_LIMIT):
            failures.append("%s: the log does not say that nothing is usable" % what)
        if not kept_aside(install, "progress.msgpack"):
            failures.append("%s: the damaged file was not kept aside" % what)
        if not kept_aside(install, "progress.msgpack.back"):
            failures.append("%s: the refused backup was not kept aside" % what)
        time.sleep(SCENE_SETTLES)
        save = run.save_after(["Return"])
        if save is None or "currentMap" not in unpack(save):
            failures.append("%s: the new game saved nothing" % what)
    finally:
        status = run.close()
    if status != 0:
        failures.append("%s: the run ended with status %s" % (what, status))
    return failures


def peak_memory_kib(pid):
    """The process's peak resident memory so far (VmHWM), in KiB; None once
    it has gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def closes(player, data, install, wine, what):
    """The window's close ends a run at its title: status 0. The failures."""
    run = Run(player, data, install, wine)
    window_capture.windows_of(run.process.pid)
    run.wait_for_log(["params lang"], START_LIMIT)
    status = run.close()
    return [] if status == 0 else ["%s: the window's close ended the run with status %s" % (what, status)]


def pipe_for_the_log(player, data, work, good, wine):
    """A named pipe in the place of game.log: kept aside, the log a file of
    its own, and the window's close ends the run. The failures."""
    install = prepare(work, "pipe log", good, write(good), True)
    local = os.path.join(install, "userdata", "42", "local")
    os.makedirs(local)
    os.mkfifo(os.path.join(local, "game.log"))
    failures = closes(player, data, install, wine, "named pipe for the log")
    log = os.path.join(local, "game.log")
    if not os.path.isfile(log) or os.path.islink(log):
        failures.append("named pipe for the log: game.log is not a file after the run")
    elif "was not a regular file; it is kept as" not in (read(log) or b"").decode(errors="replace"):
        failures.append("named pipe for the log: the log does not say the pipe was kept aside")
    if not any(n.startswith("game.log.damaged-") for n in os.listdir(local)):
        failures.append("named pipe for the log: not kept aside")
    return failures


def file_for_the_folder(player, data, work, good, wine):
    """A file in the place of the cloud folder: a new game saves (the file
    kept aside) and the run goes on. The failures."""
    install = os.path.join(work, "file-for-the-folder")
    os.makedirs(os.path.dirname(os.path.join(install, CLOUD)))
    with open(os.path.join(install, CLOUD), "wb") as f:
        f.write(good)
    run = Run(player, data, install, wine)
    failures = []
    try:
        window_capture.visible_windows(TITLE)
        run.wait_for_log(["params lang"], START_LIMIT)
        time.sleep(SCENE_SETTLES)
        save = run.save_after(["Return"])
        if save is None or "currentMap" not in unpack(save):
            failures.append("file for the folder: the new game saved nothing")
        if run.process.poll() is not None:
            failures.append("file for the folder: the run ended at its first save")
    finally:
        status = run.close()
    if status != 0:
        failures.append("file for the folder: the run ended with status %s" % status)
    if not any(n.startswith("cloud.damaged-") for n in os.listdir(os.path.dirname(os.path.join(install, CLOUD)))):
        failures.append("file for the folder: not kept aside")
    return failures


def resumes_watching_memory(player, data, install, wine, good, logged, what):
    """As resumes; the failures and the run's peak memory in KiB."""
    peak = [0]

    def watch(run):
        while run.process.poll() is None:
            peak[0] = max(peak[0], peak_memory_kib(run.process.pid) or 0)
            time.sleep(0.05)

    return resumes(player, data, install, wine, good, logged, what, watch), peak[0]


def event_that_saves_then_fails(good):
    """The good save in the middle of an event: a main interpreter whose
    commands save, then transfer to the room, tile and direction of number
    variable 7, which holds 999."""
    tree = unpack(good)
    current = tree["currentMap"]
    new_id = tree["lastInterpreterId"] + 1
    tree["lastInterpreterId"] = new_id

    def command(name, args):
        return {"name": name, "args": args, "branches": [], "isFolded": False}

    transfer = {"valueType": "variable", "roomId": 7, "x": 7, "y": 7, "dir": 0, "transition": "none"}
    current.setdefault("interpreters", {})[new_id] = {
        "id": new_id, "mapId": current["mapId"], "roomId": current["roomId"], "eventId": -1, "pageIndex": -1,
        "commandIterator": {"indices": [0], "commands": [command("save", None), command("transfer", transfer)],
                            "terminating": False, "loopRangeStates": {}}}
    numbers = tree["variables"]["variables"]
    numbers.extend([0] * (8 - len(numbers)))
    numbers[7] = 999
    return msgpack.packb(tree, use_bin_type=True)


def refused_in_play(player, data, install, wine, good, what):
    """The title over a save that fails in its first ticks, its good backup
    beside it: Return resumes it, it is refused, the title offers the
    backup, Return resumes that, and its step saves the backup's game one
    step on; the backup's bytes are on disk at the end. The failures."""
    run = Run(player, data, install, wine)
    failures = []
    try:
        window_capture.visible_windows(TITLE)
        run.wait_for_log(["params lang"], START_LIMIT)
        time.sleep(SCENE_SETTLES)
        run.press(["Return"])
        if not run.wait_for_log(["sceneimpl: the resumed game cannot be played"], SAVE_LIMIT):
            failures.append("%s: the resumed save was not refused" % what)
        time.sleep(2 * SCENE_SETTLES)
        run.press(["Return"])
        time.sleep(SCENE_SETTLES)
        failures += steps_on(run, good, "%s: the backup's step" % what)
    finally:
        status = run.close()
    if status != 0:
        failures.append("%s: the run ended with status %s" % (what, status))
    cloud = os.path.join(install, CLOUD)
    if not any(read(os.path.join(cloud, n)) == good for n in os.listdir(cloud)):
        failures.append("%s: the backup's bytes are on disk no more" % what)
    return failures


def slow_disk(player, data, work, good, wine):
    """The save's open kept waiting by a lease past the read's patience:
    the newest save is resumed once the read arrives, nothing kept aside.
    The failures."""
    older = unpack(good)
    older["currentMap"]["player"]["x"] += 3
    install = prepare(work, "slow disk", good, write(good), write(msgpack.packb(older, use_bin_type=True)))
    path = os.path.join(install, CLOUD, "progress.msgpack")
    previous = signal.signal(signal.SIGIO, signal.SIG_IGN)
    fd = os.open(path, os.O_WRONLY)
    try:
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)
    except OSError as e:
        os.close(fd)
        signal.signal(signal.SIGIO, previous)
        print("slow disk: skipped, no write lease here: %s" % e)
        return []
    released = threading.Event()

    def release(run):
        # Let go once the player says it waits: past the 5 s after which an
        # earlier build took the file as unreadable.
        run.wait_for_log(["storage: reading progress.msgpack has not returned in 5 s; waiting for it"], START_LIMIT)
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)
        os.close(fd)
        released.set()

    try:
        failures = resumes(player, data, install, wine, good, "storage: reading progress.msgpack has returned",
                           "slow disk", release)
    finally:
        if not released.wait(START_LIMIT):
            os.close(fd)
        signal.signal(signal.SIGIO, previous)
    if kept_aside(install, "progress.msgpack"):
        failures.append("slow disk: the late save was kept aside")
    return failures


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
        def changed(change):
            tree = unpack(good)
            change(tree)
            return msgpack.packb(tree, use_bin_type=True)

        damaged = [
            ("mapId 999", changed(lambda t: t["currentMap"].update(mapId=999))),
            ("outside the room", changed(lambda t: t["currentMap"]["player"].update(x=1000))),
            ("unknown item", changed(lambda t: t["items"].update(items=[9999]))),
            ("variables lost", changed(lambda t: t.pop("variables"))),
            ("empty file", b""),
        ]
        backup_taken = "storage: using the backup progress.msgpack.back in place of the damaged progress.msgpack"
        for what, content in damaged:
            failures += resumes(player, data, prepare(work, what + " backup", good, write(content), True), wine, good,
                                backup_taken, what + " with backup")
            failures += starts_anew(player, data,
                                    prepare(work, what + " alone", good, write(content), write(content)), wine,
                                    what + " alone")
        # A named pipe and links are files of Linux; under Wine they are not
        # what a Windows folder holds.
        if not wine:
            failures += closes(player, data, prepare(work, "pipe closed", good, os.mkfifo, True), wine,
                               "named pipe for the save")
            failures += pipe_for_the_log(player, data, work, good, wine)
            wrong_kinds = [
                ("named pipe", os.mkfifo),
                ("link that leads nowhere", lambda path: os.symlink("nowhere", path)),
            ]
            # The peak of a run over a file that is refused at once is the
            # player's own: the endless device's run must stay within
            # MEMORY_LIMIT_KIB of it (an unbounded read filled the memory at
            # about 130 MB/s).
            wrong_kinds.append(("link to /dev/zero", lambda path: os.symlink("/dev/zero", path)))
            peaks = {}
            for what, plant in wrong_kinds:
                install = prepare(work, what, good, plant, True)
                more, peaks[what] = resumes_watching_memory(player, data, install, wine, good, backup_taken,
                                                            what + " with backup")
                failures += more
                if not kept_aside(install, "progress.msgpack"):
                    failures.append("%s: not kept aside" % what)
            print("peak memory of the runs (KiB): %s" % peaks)
            if peaks["link to /dev/zero"] >= peaks["link that leads nowhere"] + MEMORY_LIMIT_KIB:
                failures.append("link to /dev/zero: the run's peak memory was %d KiB" % peaks["link to /dev/zero"])
            loop = prepare(work, "loop backup", good, write(good), False)
            os.symlink("progress.msgpack.back", os.path.join(loop, CLOUD, "progress.msgpack.back"))
            failures += resumes(player, data, loop, wine, good, "params lang", "link in a loop for the backup")
            if not kept_aside(loop, "progress.msgpack.back"):
                failures.append("link in a loop for the backup: not kept aside")
        stray = prepare(work, "stray backup", good, write(good), False)
        os.makedirs(os.path.join(stray, CLOUD, "progress.msgpack.back", "inside"))
        failures += resumes(player, data, stray, wine, good, "params lang", "directory for the backup")
        if not kept_aside(stray, "progress.msgpack.back"):
            failures.append("directory for the backup: not kept aside")
        failures += file_for_the_folder(player, data, work, good, wine)
        failures += refused_in_play(player, data,
                                    prepare(work, "event saves then fails", good,
                                            write(event_that_saves_then_fails(good)), True),
                                    wine, good, "event that saves, then fails")
        if not wine:
            failures += slow_disk(player, data, work, good, wine)
    output = os.path.join(work, "output.txt")
    with open(output, "ab"):
        pass
    window_capture.report(failures, output, work)
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
