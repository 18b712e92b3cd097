#!/usr/bin/python3
"""Saved forms of characters, packed by python3-msgpack.

  msgpack_forms.py write DIR   writes DIR/written.msgpack and DIR/extra_keys.msgpack
  msgpack_forms.py check DIR   packs them again and compares with the committed files

written.msgpack holds one array of the saved forms that saved_form_test.cpp
writes (it compares its bytes with this file); extra_keys.msgpack holds one
array of saved maps in another key order, with keys the reader does not
know and an image name with its size suffix, which the test reads back.
Run with Debian's python3-msgpack: /usr/bin/python3.
"""

import msgpack


def tween(src, dst, count, max_count, kind):
    return {"src": src, "dst": dst, "count": count, "maxCount": max_count, "tweenType": kind}


def tint(red, green, blue, gray, kind):
    return {"red": tween(0.0, red, 0, 0, kind), "green": tween(0.0, green, 0, 0, kind),
            "blue": tween(0.0, blue, 0, 0, kind), "gray": tween(0.0, gray, 0, 0, kind)}


def character(**fields):
    record = {
        "eventId": 0, "speed": 3, "newSpeed": 0, "imageName": "", "imageType": "", "dir": 0,
        "dirFix": False, "stepping": False, "walking": True, "steppingCount": 0, "steppingDir": 1,
        "frame": 0, "x": 0, "y": 0, "moveCount": 0, "idleFrameCount": 0, "moveDir": 0,
        "visible": True, "through": False, "erased": False, "opacity": 255, "origOpacity": 0,
        "targetOpacity": 255, "opacityCount": 0, "opacityMaxCount": 0, "tint": tint(0.0, 0.0, 0.0, 0.0, ""),
    }
    for key, value in fields.items():
        assert key in record
        record[key] = value
    return record


def written():
    return [
        # Event 7 at (2, 5) with a page ("hero_16_16", left, frame 1, through,
        # speed 5, opacity 200, tint 255, 0, -51, 0), a step down at speed 5
        # after one tick, speed 7 pending and a fade to 100 over 4 ticks
        # after one tick.
        character(eventId=7, speed=5, newSpeed=7, imageName="hero", imageType="character", dir=2, walking=False,
                  frame=1, x=2, y=5, moveCount=2, moveDir=2, through=True, opacity=175, origOpacity=200,
                  targetOpacity=100, opacityCount=3, opacityMaxCount=4, tint=tint(1.0, 0.0, -0.2, 0.0, "linear")),
        # A new player at (0, 0).
        character(eventId=-1, dir=2, frame=1),
    ]


def extra_keys():
    return [
        # Keys in reverse order, unknown ones between them, a suffixed name,
        # and no "tint" (kept as it was).
        {"opacityMaxCount": 8, "opacityCount": 5, "targetOpacity": 0, "origOpacity": 255, "opacity": 200,
         "flying": [1, {"high": None}], "erased": False, "through": False, "visible": False, "moveDir": 6,
         "idleFrameCount": 0, "moveCount": 9, "y": -3, "x": 4000000000, "frame": 2, "steppingDir": -1,
         "steppingCount": 12, "walking": True, "stepping": True, "dirFix": True, "dir": 1,
         "imageType": "character", "imageName": "hero_16_16_loop@ja", "zzz": 1.5, "newSpeed": 0, "speed": 2,
         "eventId": 12},
    ]


def files():
    return {
        "written.msgpack": msgpack.packb(written(), use_bin_type=True),
        "extra_keys.msgpack": msgpack.packb(extra_keys(), use_bin_type=True),
    }
