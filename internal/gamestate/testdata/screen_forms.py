"""Saved forms of the screen, packed by python3-msgpack (among the package's
files of saved_forms.py, run by scripts/msgpack_forms.py).

screen_written.msgpack holds one array of the saved forms that screen_test.cpp
writes (it compares its bytes with this file); screen_read_back.msgpack holds
one array of saved maps that the test reads back: the first form in reverse
key order, one whose "fadeColor" has three elements, and one with a key the
reader does not know.
"""

import msgpack


def tween(src, dst, count, max_count, kind):
    return {"src": src, "dst": dst, "count": count, "maxCount": max_count, "tweenType": kind}


def tint(red, green, blue, gray):
    return {"red": red, "green": green, "blue": blue, "gray": gray}


def screen(tint_, fade_in, fade_in_max, fade_out, fade_out_max, faded_out, colour, shake, shake_max, power, speed,
           direction):
    return {"tint": tint_, "fadeInCount": fade_in, "fadeInMaxCount": fade_in_max, "fadeOutCount": fade_out,
            "fadeOutMaxCount": fade_out_max, "fadedOut": faded_out, "fadeColor": colour, "shakeCount": shake,
            "shakeMaxCount": shake_max, "shakePower": power, "shakeSpeed": speed, "shakeDirection": direction}


# StartTint(30, "easeIn", -1, 0.5, 0.25, 1), fade colour (255, 128, 1, 255),
# FadeOut(30), an endless vertical shake of power 2 and speed 5, then 10
# updates.
BUSY = screen(tint(tween(0.0, -1.0, 20, 30, "easeIn"), tween(0.0, 0.5, 20, 30, "easeIn"),
                   tween(0.0, 0.25, 20, 30, "easeIn"), tween(0.0, 1.0, 20, 30, "easeIn")),
              0, 0, 20, 30, False, [255, 128, 1, 255], 2147483637, 2147483647, 2, 5, "vertical")

NEW = screen(tint(*[tween(0.0, 0.0, 0, 0, "")] * 4), 0, 0, 0, 0, False, [0, 0, 0, 0], 0, 0, 0, 0, "")


def read_back():
    return [
        dict(reversed(list(BUSY.items()))),
        {"fadeColor": [9, 9, 9], "shakePower": 7, "fadedOut": True},
        {"fadeInCount": 3, "zoom": 1.5},
    ]


def files():
    return {
        "screen_written.msgpack": msgpack.packb([BUSY, NEW], use_bin_type=True),
        "screen_read_back.msgpack": msgpack.packb(read_back(), use_bin_type=True),
    }
