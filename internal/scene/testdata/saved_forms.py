#!/usr/bin/python3
"""Cross-check of the saved forms of the settings and the permanent data
with python3-msgpack.

  msgpack_forms.py write DIR   packs the forms below with python3-msgpack
                               into DIR/python_saved_forms.msgpack (read by
                               settings_test.cpp)
  msgpack_forms.py check DIR   packs them again and compares with the
                               committed file, then unpacks
                               DIR/encoder_saved_forms.msgpack (written by our
                               writers, compared byte for byte by the C++
                               test) and checks the values, key order and
                               integer forms included

Both files hold one array of [name, form] pairs. Run by
scripts/msgpack_forms.py with Debian's python3-msgpack: /usr/bin/python3.
"""

import os

import msgpack


def python_forms():
    """Forms as another writer makes them: its own integer widths and key
    order, keys our readers must skip, nil lists."""
    return [
        ["settings", {
            "fullscreen": True,
            "future": {"a": [1.5, None]},
            "seMute": 300,
            "gamepadStyle": "right-action",
            "bgmMute": 25,
            "vibrationDisabled": True,
        }],
        ["permanent", {
            "variables": [1, -2, 2**40, -2**63],
            "minigame": [None, {"lastActiveAt": 1700000000, "score": 70000, "boost": 3}],
        }],
        ["permanent with nil lists", {"minigame": None, "variables": None}],
    ]


def pairs(value):
    """A value with every map as a list of [key, value] pairs, in order."""
    if isinstance(value, dict):
        return [[k, pairs(v)] for k, v in value.items()]
    if isinstance(value, list):
        return [pairs(v) for v in value]
    return value


class Int64:
    """An integer that our writer must write in the nine-byte int 64 form."""

    def __init__(self, value):
        self.value = value


def encoder_expected():
    """What our writers write into encoder_saved_forms.msgpack, maps as
    ordered pairs; Int64 marks the nine-byte forms."""
    settings = pairs({
        "bgmMute": 40, "seMute": 0, "vibrationDisabled": True, "gamepadStyle": "right-action", "fullscreen": True,
    })
    new_settings = pairs({
        "bgmMute": 0, "seMute": 0, "vibrationDisabled": False, "gamepadStyle": "", "fullscreen": False,
    })
    permanent = pairs({
        "minigame": [None, {"score": 7, "lastActiveAt": Int64(-1)}],
        "variables": [Int64(-2**63), Int64(1), Int64(2**63 - 1)],
    })
    new_permanent = pairs({"minigame": None, "variables": None})
    return [
        ["settings", settings],
        ["settings of a new game", new_settings],
        ["permanent", permanent],
        ["permanent of a new game", new_permanent],
    ]


def packed_like_ours(value):
    """The bytes our writer must produce for an expected value: the shortest
    forms that python3-msgpack packs, an Int64 as 0xd3 and eight bytes, maps
    (lists of pairs) in their order."""
    if isinstance(value, Int64):
        return b"\xd3" + value.value.to_bytes(8, "big", signed=True)
    if isinstance(value, list) and value and all(isinstance(p, list) and len(p) == 2 and isinstance(p[0], str)
                                                 for p in value):
        return bytes([0x80 | len(value)]) + b"".join(msgpack.packb(k) + packed_like_ours(v) for k, v in value)
    if isinstance(value, list):
        return bytes([0x90 | len(value)]) + b"".join(packed_like_ours(v) for v in value)
    return msgpack.packb(value, use_bin_type=True)


def plain(value):
    """An expected value as python3-msgpack unpacks it."""
    if isinstance(value, Int64):
        return value.value
    if isinstance(value, list):
        return [plain(v) for v in value]
    return value


def files():
    return {"python_saved_forms.msgpack": msgpack.packb(python_forms(), use_bin_type=True, strict_types=False)}


def check(directory):
    failures = []
    with open(os.path.join(directory, "encoder_saved_forms.msgpack"), "rb") as f:
        ours = f.read()
    expected = encoder_expected()
    entries = msgpack.unpackb(ours, raw=False, object_pairs_hook=lambda p: [[k, v] for k, v in p])
    if len(entries) != len(expected):
        failures.append("encoder_saved_forms.msgpack holds %d entries, expected %d" % (len(entries), len(expected)))
    for got, (name, want) in zip(entries, expected):
        if got != [name, plain(want)]:
            failures.append("%s: got %r, expected %r" % (name, got, plain(want)))
    whole = bytes([0x90 | len(expected)]) + b"".join(
        b"\x92" + msgpack.packb(name) + packed_like_ours(want) for name, want in expected)
    if ours != whole:
        failures.append("encoder_saved_forms.msgpack is not in the expected forms:\n  got      %s\n  expected %s"
                        % (ours.hex(" "), whole.hex(" ")))
    return failures
