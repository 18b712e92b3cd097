#!/usr/bin/python3
"""Saved forms of move-character states, packed by python3-msgpack.

  msgpack_forms.py write DIR   writes DIR/written.msgpack and DIR/extra_keys.msgpack
  msgpack_forms.py check DIR   packs them again and compares with the committed files

written.msgpack holds one array of the saved forms that saved_form_test.cpp
writes (it compares its bytes with this file); extra_keys.msgpack holds one
array of saved maps in other key orders, with keys the reader does not know
and nil arguments and path, which the test reads back. Run with Debian's
python3-msgpack: /usr/bin/python3.
"""

import msgpack


def args(kind, dir=0, distance=0, x=0, y=0, value_type="constant", ignore=False, diagonal=False):
    return {"type": kind, "dir": dir, "distance": distance, "x": x, "y": y, "valueType": value_type,
            "ignoreCharacters": ignore, "allowDiagonalMove": diagonal}


def state(map_id, room_id, event_id, arguments, route_skip, distance_count, path, waiting, terminated, dir):
    return {"mapId": map_id, "roomId": room_id, "eventId": event_id, "args": arguments, "routeSkip": route_skip,
            "distanceCount": distance_count, "path": path, "waiting": waiting, "terminated": terminated,
            "dir": dir}


def written():
    return [
        # Event 5 of map 1, room 2: three tiles left with route skip, after
        # the tick that issued the first step.
        state(1, 2, 5, args("direction", dir=3, distance=3, diagonal=True), True, 3, [], True, False, 3),
        # The player towards tile (4, 0) from (2, 0), after the first tick:
        # the next step (move right) is under way.
        state(1, 2, -1, args("target", x=4), False, 1, [2], True, False, 0),
        # A state made without a command.
        state(0, 0, 0, None, False, 0, [], False, False, 0),
    ]


def extra_keys():
    return [
        # Reverse order, unknown keys, a variable target.
        {"dir": 2, "terminated": False, "waiting": False, "speed": 9, "path": [10, 4],
         "distanceCount": 1, "routeSkip": True, "args": args("target", x=7, y=8, value_type="variable"),
         "eventId": 3, "notes": {"a": [None]}, "roomId": 4, "mapId": 6},
        # Nil arguments and path.
        {"args": None, "path": None, "distanceCount": 2},
    ]


def files():
    return {
        "written.msgpack": msgpack.packb(written(), use_bin_type=True),
        "extra_keys.msgpack": msgpack.packb(extra_keys(), use_bin_type=True),
    }
