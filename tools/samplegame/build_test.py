#!/usr/bin/python3
"""The builder's check: a copy of the sample game builds, and each planted
fault of a game maker's data (a sound, image, animation, shader, room or
common event that is not there, a transfer outside its room) stops the build with a line naming it.

  build_test.py SAMPLE_SOURCE_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

BUILDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "build.py")


def player_image(game):
    game["system"]["player"]["image"] = "nohero"


def item_icon(game):
    game["items"][0]["icon"] = "nomatch"


def transfer_outside(game):
    game["items"][0]["commands"].insert(0, {
        "name": "transfer", "args": {"valueType": "constant", "roomId": 1, "x": 999, "y": 0}})


def first_item_command(command, **args):
    """A fault planted as the first command of the first item."""
    def plant(game):
        game["items"][0]["commands"].insert(0, {"name": command, "args": args})
    plant.__name__ = command + "_" + "_".join(args)
    return plant


# Each planted fault and a piece of the line that must name it.
CASES = [
    (player_image, "game.json system.player: no images/characters/nohero_"),
    (item_icon, "items 1: no images/icons/nomatch.png"),
    (transfer_outside, "items 1: transfer: (999,0) is outside room 1"),
    (first_item_command("play_se", name="nosound"), "items 1: play_se: no audio/se/nosound."),
    (first_item_command("play_animation", animation="nospark"), "items 1: play_animation: no animations/nospark.json"),
    (first_item_command("show_picture", image="nosign"), "items 1: show_picture: no images/pictures/nosign.png"),
    (first_item_command("show_picture", image="sign", shader={"name": "noshader"}),
     "items 1: show_picture: no shaders/noshader.go"),
    (first_item_command("transfer", valueType="constant", roomId=999, x=0, y=0), "items 1: transfer: no room 999"),
    (first_item_command("call_common_event", eventId=999), "items 1: call_common_event: no common event 999"),
]


def build(source, out):
    return subprocess.run([sys.executable, BUILDER, source, out], capture_output=True, text=True)


def main(argv):
    sample = argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        result = build(sample, os.path.join(tmp, "intact"))
        if result.returncode != 0:
            failures.append(f"the sample itself did not build: {result.stderr.strip()}")
        for plant, expected in CASES:
            source = os.path.join(tmp, plant.__name__)
            shutil.copytree(sample, source)
            path = os.path.join(source, "game.json")
            with open(path, encoding="utf-8") as f:
                game = json.load(f)
            plant(game)
            with open(path, "w", encoding="utf-8") as f:
                json.dump(game, f)
            result = build(source, os.path.join(tmp, plant.__name__ + "-out"))
            if result.returncode == 0 or expected not in result.stderr:
                failures.append(f"{plant.__name__}: status {result.returncode}, wanted a line with "
                                f"{expected!r}, got {result.stderr.strip()!r}")
            elif os.path.exists(os.path.join(tmp, plant.__name__ + "-out", "project.msgpack")):
                failures.append(f"{plant.__name__}: the refused build still wrote its project")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
