#!/usr/bin/python3
"""Saved forms of the animation manager, packed by python3-msgpack.

  msgpack_forms.py write DIR   writes DIR/written.msgpack, reading.msgpack, truncated.msgpack
  msgpack_forms.py check DIR   packs them again and compares with the committed files

written.msgpack is the form that saved_form_test.cpp writes for its two
animations (it compares its bytes with this file); reading.msgpack is a map
from a case's name to a form that the test reads: keys in other orders and
number forms, nil elements, missing tweens, a nil list, and damaged forms;
truncated.msgpack is a form cut short.
Run with Debian's python3-msgpack: /usr/bin/python3.
"""

import msgpack


def tween(src, dst, count, max_count, kind):
    return {"src": src, "dst": dst, "count": count, "maxCount": max_count, "tweenType": kind}


def rest(value):
    return tween(value, value, 0, 0, "")


def ticks(n):
    # The animation's time after n ticks at speed 1, summed as it plays.
    t = 0.0
    for _ in range(n):
        t += 0.49
    return t


def animation(id, origin, target, priority, animation_id, time, ax, ay, opacity, tint, x, y, tx, ty, play_type):
    form = {"id": id}
    for side, place in (("origin", origin), ("target", target)):
        kind, place_id, name, anchor_x, anchor_y, attach = place
        form.update({side + "Type": kind, side + "Id": place_id, side + "Name": name, side + "AnchorX": anchor_x,
                     side + "AnchorY": anchor_y, side + "Attach": attach})
    form.update({"prioirty": priority, "animationId": animation_id, "time": time, "ax": ax, "ay": ay,
                 "scaleX": rest(1.0), "scaleY": rest(1.0), "angle": rest(0.0), "opacity": opacity, "tint": tint,
                 "speed": rest(1.0), "x": x, "y": y, "targetX": tx, "targetY": ty, "playType": play_type})
    return form


def tint_after_first_tick():
    return {"red": tween(0.0, 0.0, 0, 1, "linear"), "green": tween(0.0, 0.0, 0, 1, "linear"),
            "blue": tween(0.0, 0.0, 0, 1, "linear"), "gray": tween(0.0, 1.0, 0, 1, "linear")}


def written():
    # saved_form_test.cpp: animation 7 played on the map at (3, 4) towards
    # (5, 6), three ticks, a fade to 0.5 over 10 ticks "easeIn" after the
    # second; an automatic one on the screen at anchors (0.5, 0.25) and
    # offset (-8, 2), aimed at the player (at 40, 64) and following him,
    # played after the second tick.
    return {"animations": [
        animation(7, ("map", 0, "", 0.0, 0.0, False), ("map", 0, "", 0.0, 0.0, False), "top", "still",
                  ticks(3), rest(3.0), rest(4.0), tween(1.0, 0.5, 9, 10, "easeIn"), tint_after_first_tick(),
                  3, 4, 5, 6, "loop"),
        animation(10000, ("screen", 0, "", 0.5, 0.25, False), ("character", -1, "", 0.0, 0.0, True), "overlay",
                  "still", ticks(1), rest(-8.0), rest(2.0), rest(1.0), tint_after_first_tick(),
                  152, 62, 40, 64, "oneshot"),
    ]}


def reading():
    still = written()["animations"][0]
    reordered = dict(reversed(list(still.items())))
    reordered.update({"id": 10002, "time": 37.24, "x": 9, "targetX": -3})
    bare = {"id": 12, "originType": "map", "animationId": "still", "playType": "loop", "prioirty": "top"}
    partial = dict(bare)
    partial.update({"id": 13, "scaleX": {"dst": 2.0}})
    return {
        "two": {"animations": [reordered, None, bare, partial]},
        "empty": {"animations": []},
        "nil": {"animations": None},
        "invalid key": {"animations": [dict(still, zoom=2)]},
        "manager key": {"animations": [], "layers": []},
        "wrong kind": {"animations": [dict(still, time="soon")]},
        "truncated": msgpack.packb({"animations": [still]}, use_bin_type=True)[:-3],
    }


def files():
    cases = reading()
    truncated = cases.pop("truncated")
    return {
        "written.msgpack": msgpack.packb(written(), use_bin_type=True),
        # One map of the cases, each value a case's form read in place.
        "reading.msgpack": msgpack.packb(cases, use_bin_type=True),
        "truncated.msgpack": truncated,
    }
