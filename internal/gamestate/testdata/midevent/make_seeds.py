#!/usr/bin/python3
"""Makes the resume fuzz target's seeds that were saved in the middle of an
event: saves the shipped player writes while an event runs, each at a save
command that a message and the rest of the event follow.

    make_seeds.py PLAYER OUT_DIR

The sample game has no event that saves before a message (its garden
lantern saves, then walks the player), so the seeds come from a test game:
the sample game (games/sample) with room 1's sign (event 3) running one
part of parts.json by itself at the start, and common event 1 running
count_talk.json. Each part is a save, a message and what the part is named
for (a choice, a picture, music and a sound, a tween and an animation, a
common event that saves before a message of its own, a route, a transfer).
For each part the player plays the game in quick play, and the save it
writes lands in OUT_DIR as event_saved_before_message_then_<part>.msgpack;
in the common event's part Return closes the message, and the common
event's save lands as common_event_saved_before_message_then_shake.msgpack.
The events' ids, rooms and pages are the sample game's, so each save
resumes in the sample game itself with the event's remaining commands,
which the save carries.

PLAYER is the Linux build's main/player; the test game is built with
tools/samplegame/build.py. Needs DISPLAY (a private Xvfb), xdotool and
python3-msgpack.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import msgpack

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "../../../.."))
sys.path.insert(0, os.path.join(ROOT, "tools/xcapture"))
import window_capture  # noqa: E402

TITLE = "Lantern Path"
SAVE_LIMIT = 30  # seconds a part may take to reach its save
KEY_GAP = 1.5    # seconds before a key: the message types its text meanwhile
CLOUD = os.path.join("userdata", "42", "cloud")
# The saves after the event's own, each made by Return on the message
# before it: the common event's part calls a common event that saves.
LATER_SAVES = {"common_event": ["common_event_saved_before_message_then_shake"]}


def test_game(work, commands):
    """The test game whose sign runs `commands` at the start, built in
    `work`; its data folder."""
    source = os.path.join(work, "source")
    shutil.rmtree(source, ignore_errors=True)
    shutil.copytree(os.path.join(ROOT, "games/sample"), source)
    with open(os.path.join(source, "maps", "midevent_sign.json"), "w", encoding="utf-8") as f:
        json.dump(commands, f)
    shutil.copy(os.path.join(HERE, "count_talk.json"),
                os.path.join(source, "commonevents", "midevent_count_talk.json"))
    village = os.path.join(source, "maps", "001-village.json")
    with open(village, encoding="utf-8") as f:
        game_map = json.load(f)
    square = next(r for r in game_map["rooms"] if isinstance(r, dict) and r["id"] == 1)
    sign = next(e for e in square["events"] if e["id"] == 3)
    sign["pages"][0].update(trigger="auto", commands="midevent_sign.json")
    with open(village, "w", encoding="utf-8") as f:
        json.dump(game_map, f)
    game_file = os.path.join(source, "game.json")
    with open(game_file, encoding="utf-8") as f:
        game = json.load(f)
    next(c for c in game["commonEvents"] if c["id"] == 1)["commands"] = "commonevents/midevent_count_talk.json"
    with open(game_file, "w", encoding="utf-8") as f:
        json.dump(game, f)
    data = os.path.join(work, "game")
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools/samplegame/build.py"), source, data], check=True)
    return data


def before_message(save):
    """Whether a saved game's map runs an interpreter (or a common event it
    called) that stands at a message right after a save."""
    try:
        interpreters = msgpack.unpackb(save, raw=False, strict_map_key=False)["currentMap"]["interpreters"]
        for interpreter in interpreters.values():
            while interpreter.get("sub"):
                interpreter = interpreter["sub"]
            iterator = interpreter["commandIterator"]
            commands, at = iterator["commands"], iterator["indices"]
            if len(at) == 1 and 0 < at[0] < len(commands) and commands[at[0] - 1]["name"] == "save" \
                    and commands[at[0]]["name"] == "show_message":
                return True
    except (ValueError, KeyError, TypeError, AttributeError, msgpack.UnpackException):
        pass
    return False


def next_save(path, last, process):
    """The next save before a message that lands at `path` after `last`."""
    end = time.monotonic() + SAVE_LIMIT
    while time.monotonic() < end and process.poll() is None:
        try:
            with open(path, "rb") as f:
                save = f.read()
        except OSError:
            save = None
        if save and save != last and before_message(save):
            return save
        time.sleep(0.05)
    return None


def play_part(player, work, data, names, out):
    """Quick play of the test game: each save before a message lands in
    `out` under the next of `names`, and Return goes on to the next. The
    failures."""
    install = os.path.join(work, "install")
    shutil.rmtree(install, ignore_errors=True)
    os.makedirs(os.path.join(install, CLOUD))
    command, env = window_capture.program_command(player, ["-skip-splash", "-quickplay"], data, install, False)
    failures = []
    with open(os.path.join(work, "output.txt"), "ab") as output:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output, stderr=output, env=env)
        try:
            window = window_capture.visible_windows(TITLE)[-1]
            path = os.path.join(install, CLOUD, "progress.msgpack")
            last = None
            for i, name in enumerate(names):
                if i > 0:
                    time.sleep(KEY_GAP)
                    window_capture.press_keys(window, ["Return"])
                save = next_save(path, last, process)
                if save is None:
                    failures.append("%s: no save before a message within %d s" % (name, SAVE_LIMIT))
                    break
                with open(os.path.join(out, name + ".msgpack"), "wb") as f:
                    f.write(save)
                print("%s.msgpack (%d bytes)" % (name, len(save)))
                last = save
        finally:
            if process.poll() is None:
                window_capture.close_window_of(process.pid)
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    return failures


def main(argv):
    parsed = window_capture.command_line(argv, __doc__, 2)
    if parsed is None:
        return 2
    (player, out), _ = parsed
    with open(os.path.join(HERE, "parts.json"), encoding="utf-8") as f:
        parts = json.load(f)
    work = tempfile.mkdtemp(prefix="midevent-seeds-")
    failures = []
    try:
        for part, commands in parts.items():
            data = test_game(work, commands)
            names = ["event_saved_before_message_then_" + part] + LATER_SAVES.get(part, [])
            failures += play_part(player, work, data, names, out)
        window_capture.report(failures, os.path.join(work, "output.txt"), os.path.join(work, "install"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
