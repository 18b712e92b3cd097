"""Cross-check of the saved forms of switches and variables, items and hints,
and of the screen (screen_forms.py), with python3-msgpack (run by
scripts/msgpack_forms.py).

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


def files():
    return {"python_saved_forms.msgpack": msgpack.packb(python_forms(), use_bin_type=True, strict_types=False),
            **screen_forms.files()}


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
    return failures
