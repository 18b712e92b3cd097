"""Saved forms of tints, packed by python3-msgpack (checked by
scripts/msgpack_forms.py).

written.msgpack holds one array of the saved forms that tint_test.cpp
writes (it compares its bytes with this file); extra_keys.msgpack holds one
array of saved maps with keys the reader does not know, in other orders and
with other number forms, which the test reads back.
"""

import msgpack


def tween(src, dst, count, max_count, kind):
    return {"src": src, "dst": dst, "count": count, "maxCount": max_count, "tweenType": kind}


def written():
    return [
        # Set(-1, 0.5, 0.25, 1, 30, "easeIn") and 10 updates.
        {"red": tween(0.0, -1.0, 20, 30, "easeIn"), "green": tween(0.0, 0.5, 20, 30, "easeIn"),
         "blue": tween(0.0, 0.25, 20, 30, "easeIn"), "gray": tween(0.0, 1.0, 20, 30, "easeIn")},
        # A new tint.
        {"red": tween(0.0, 0.0, 0, 0, ""), "green": tween(0.0, 0.0, 0, 0, ""),
         "blue": tween(0.0, 0.0, 0, 0, ""), "gray": tween(0.0, 0.0, 0, 0, "")},
    ]


def extra_keys():
    return [
        # Unknown keys around the channels, a channel missing, another out of order.
        {"alpha": {"src": 1.0}, "gray": tween(0.0, 1.0, 0, 4, "linear"), "list": [1, [2, None]],
         "red": {"dst": 0.5, "unknown": "x", "maxCount": 2, "count": 1, "src": 0.0}, "z": None},
    ]


def files():
    return {
        "written.msgpack": msgpack.packb(written(), use_bin_type=True),
        "extra_keys.msgpack": msgpack.packb(extra_keys(), use_bin_type=True),
    }
