"""Cross-check of the saved forms of switches and variables, items and hints,
of the screen (screen_forms.py), of an interpreter
(interpreter_saved_form.py), of the player-move program
(player_move_program.py) and of a new game (new_game.msgpack, which
game_test.cpp compares byte for byte with what the game writes), with
python3-msgpack (run by scripts/msgpack_forms.py).

python_saved_forms.msgpack holds the forms below as python3-msgpack packs
them (read by saved_forms_crosscheck_test.cpp); check() unpacks
encoder_saved_forms.msgpack (written by our writers, compared byte for byte
by the C++ test) and checks the values, key order included. Both files hold
one array of [name, form] pairs.
"""

import os
import sys

import msgpack

sys.path.insert(0, os.path.dirname(__file__))
import interpreter_saved_form  # noqa: E402
import player_move_program  # noqa: E402
import screen_forms  # noqa: E402


def python_forms():
    """Forms as another writer makes them: its own integer widths and key
    order, keys our readers must skip."""
    return [
        ["variables", {
            "innerVariables": {"1": [1, 2]},
            "variables": [1, -2, 2**40, -2**63],
            "lists": [[{"k": 300, "j": -1}], None, []],
            "selfSwitches": {"1_2_3": [False, False, True] + [False] * 7},
            "switches": [False, True],
            "future": [None, 1.5],
        }],
        ["items", {
            "choiceSkipCommands": True,
            "items": [3, 200, -1, 70000],
            "activeItem": 300,
            "combineItem": 3,
            "eventItem": -40,
            "activeGroup": 2,
            "choiceWait": True,
            "choiceCancelable": False,
            "future": "x",
        }],
        ["hints", {"other": {}, "states": {-2: 1, 7: 3, 300: 1}}],
    ]


def pairs(value):
    """A value with every map as a list of [key, value] pairs, in order."""
    if isinstance(value, dict):
        return [[k, pairs(v)] for k, v in value.items()]
    if isinstance(value, list):
        return [pairs(v) for v in value]
    return value


def encoder_expected():
    """What our writers write into encoder_saved_forms.msgpack, maps as
    ordered pairs."""
    return [
        ["variables", pairs({
            "switches": [False, True],
            "selfSwitches": {"1_2_3": [False, False, True] + [False] * 7},
            "variables": [1, -2, 2**40, -2**63],
            "lists": [[{"j": -1, "k": 300}], [], []],
        })],
        ["items", pairs({
            "items": [3, 200, -1, 70000],
            "activeItem": 300,
            "combineItem": 3,
            "eventItem": -40,
            "activeGroup": 2,
            "choiceWait": True,
            "choiceCancelable": False,
            "choiceSkipCommands": True,
        })],
        ["hints", pairs({"states": {-2: 1, 7: 3, 300: 1}})],
        ["hints of a new game", pairs({"states": {}})],
    ]


def tween():
    return {"src": 0.0, "dst": 0.0, "count": 0, "maxCount": 0, "tweenType": ""}


def new_game():
    """The saved game of a new game before its first update (the project of
    game_test.cpp's TestGame: no wide layout, no diagonal moves), key by key
    in the game's order: the records of a new game, the map not yet set up,
    no music playing, no image folder."""
    return {
        "supportWideMap": False,
        "allowPlayerDiagonalMove": False,
        "hints": {"states": {}},
        "items": {"items": [], "activeItem": 0, "combineItem": 0, "eventItem": 0, "activeGroup": 0,
                  "choiceWait": False, "choiceCancelable": False, "choiceSkipCommands": False},
        "variables": {"switches": [], "selfSwitches": {}, "variables": [], "lists": None},
        "screen": {"tint": {"red": tween(), "green": tween(), "blue": tween(), "gray": tween()},
                   "fadeInCount": 0, "fadeInMaxCount": 0, "fadeOutCount": 0, "fadeOutMaxCount": 0,
                   "fadedOut": False, "fadeColor": [0, 0, 0, 0], "shakeCount": 0, "shakeMaxCount": 0,
                   "shakePower": 0, "shakeSpeed": 0, "shakeDirection": ""},
        "camera": {"targetType": "character", "targetId": -1, "targetX": 0, "targetY": 0, "x": 0.0, "y": 0.0,
                   "centerX": 0.0, "centerY": 0.0, "progress": tween()},
        "pictures": {"pictures": []},
        "currentMap": {"player": None, "mapId": 1, "roomId": 0, "events": [], "eventPageIndices": {},
                       "executingEventIdByUserInput": 0, "interpreters": {}, "nonPageRouteInterpreters": {},
                       "pageRouteInterpreters": {}, "parallelInterpreters": {}, "playerInterpreterId": 0,
                       "itemInterpreter": None},
        "lastInterpreterId": 0,
        "autoSaveEnabled": True,
        "playerControlEnabled": True,
        "headerControlEnabled": True,
        "backButtonMenuEnabled": True,
        "inventoryVisible": False,
        "weatherType": "",
        "cleared": False,
        "lastPlayingBGMName": "",
        "lastPlayingBGMVolume": 0.0,
        "playerSpeed": 5,
        "backgrounds": {},
        "foregrounds": {},
        "altImageDir": "",
    }


def files():
    return {"python_saved_forms.msgpack": msgpack.packb(python_forms(), use_bin_type=True, strict_types=False),
            "new_game.msgpack": msgpack.packb(new_game(), use_bin_type=True),
            **screen_forms.files(), **interpreter_saved_form.files(), **player_move_program.files()}


def check(directory):
    failures = []
    with open(os.path.join(directory, "encoder_saved_forms.msgpack"), "rb") as f:
        ours = msgpack.unpackb(f.read(), raw=False, strict_map_key=False,
                               object_pairs_hook=lambda p: [[k, v] for k, v in p])
    expected = encoder_expected()
    if len(ours) != len(expected):
        failures.append("encoder_saved_forms.msgpack holds %d entries, expected %d" % (len(ours), len(expected)))
    for got, want in zip(ours, expected):
        if got != want:
            failures.append("%s: got %r, expected %r" % (want[0], got, want))
    return failures + interpreter_saved_form.check()
