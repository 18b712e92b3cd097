"""Saved forms of tween values, packed by python3-msgpack (checked by
scripts/msgpack_forms.py).

written.msgpack holds one array of the saved forms that interpolation_test.cpp
writes (it compares its bytes with this file); extra_keys.msgpack holds one
array of saved maps with keys the reader does not know, in other orders and
with other number forms, which the test reads back.
"""

import msgpack


def written():
    return [
        {"src": 0.0, "dst": 100.0, "count": 7, "maxCount": 10, "tweenType": "easeIn"},
        {"src": 3.0, "dst": 3.0, "count": 0, "maxCount": 0, "tweenType": ""},
        {"src": -2.5, "dst": 1e300, "count": 300, "maxCount": 70000, "tweenType": "easeInEaseOut"},
    ]


def extra_keys():
    return [
        # Unknown keys of every kind of value, before, between and after.
        {"zzz": {"a": [1, 2, {"b": None}]}, "src": 1.0, "extra": [1, "x", 2.5],
         "dst": 9.0, "count": 4, "x": None, "maxCount": 8, "tweenType": "easeOut", "y": b"\x00\x01"},
        # Integers for floats, keys out of order, a missing kind.
        {"maxCount": 5, "count": 2, "dst": 10, "src": -10, "more": True},
    ]


def files():
    return {
        "written.msgpack": msgpack.packb(written(), use_bin_type=True),
        "extra_keys.msgpack": msgpack.packb(extra_keys(), use_bin_type=True),
    }
