#!/usr/bin/python3
"""Saved forms of the camera, packed by python3-msgpack.

  msgpack_forms.py write DIR   writes DIR/written.msgpack and DIR/read_back.msgpack
  msgpack_forms.py check DIR   packs them again and compares with the committed files

written.msgpack holds one array of the saved forms that saved_form_test.cpp
writes (it compares its bytes with this file); read_back.msgpack holds one
array of saved maps that the test reads back: one in reverse key order with
other number forms, and one with a key the reader does not know. Run with
Debian's python3-msgpack: /usr/bin/python3.
"""

import msgpack


def tween(src, dst, count, max_count, kind):
    return {"src": src, "dst": dst, "count": count, "maxCount": max_count, "tweenType": kind}


def camera(target_type, target_id, target_x, target_y, x, y, center_x, center_y, progress):
    return {"targetType": target_type, "targetId": target_id, "targetX": target_x, "targetY": target_y,
            "x": x, "y": y, "centerX": center_x, "centerY": center_y, "progress": progress}


def written():
    return [
        # Following the player at tile (5, 5) in a room of 640 x 480 pixels
        # on a screen of 320 x 240, then a glide of 4 ticks ("easeIn")
        # towards map point (200, 150) shown at (0.25, 0.75) of the screen.
        camera("map", -1, 200, 150, 167.5, 120.0, 0.25, 0.75, tween(0.0, 1.0, 3, 4, "easeIn")),
        # A new camera.
        camera("character", -1, 0, 0, 0.0, 0.0, 0.0, 0.0, tween(0.0, 0.0, 0, 0, "")),
    ]


def read_back():
    return [
        {"progress": tween(0.0, 1.0, 7, 10, "linear"), "centerY": 0.5, "centerX": 1, "y": 40, "x": -2.5,
         "targetY": 9, "targetX": 8, "targetId": 12, "targetType": "animation_node"},
        {"targetType": "map", "zoom": 2.0},
    ]


def files():
    return {
        "written.msgpack": msgpack.packb(written(), use_bin_type=True),
        "read_back.msgpack": msgpack.packb(read_back(), use_bin_type=True),
    }
