#!/usr/bin/python3
"""Saved forms of the pictures, packed by python3-msgpack.

  msgpack_forms.py write DIR   writes the files below into DIR
  msgpack_forms.py check DIR   packs them again and compares with the committed files

written.msgpack holds the saved form that saved_form_test.cpp writes for its
collection (it compares its bytes with this file), read_back.msgpack the
form of that collection read back (tween values at rest get the kind
"linear" when they are read); read_cases.msgpack holds
an array of [form, reads back, outcome] that the test reads, the form as
binary (one of them is cut short): the outcome is
the form the collection read back writes (binary), or the start of the
error (text). Numbers of the values snapshot are in the nine-byte int 64 form,
which python3-msgpack does not write, so maps are packed entry by entry.
Run with Debian's python3-msgpack: /usr/bin/python3.
"""

import struct

import msgpack

class Raw:
    """Bytes packed already."""

    def __init__(self, data):
        self.data = data


def pack(value):
    if isinstance(value, Raw):
        return value.data
    return msgpack.packb(value, use_bin_type=True)


def ordered(pairs):
    """A map of the pairs in their order; values may be Raw."""
    assert len(pairs) < 2**16
    head = bytes([0x80 | len(pairs)]) if len(pairs) < 16 else b"\xde" + struct.pack(">H", len(pairs))
    return Raw(head + b"".join(pack(k) + pack(v) for k, v in pairs))


def array(items):
    assert len(items) < 16
    return Raw(bytes([0x90 | len(items)]) + b"".join(pack(i) for i in items))


def int64(n):
    return Raw(b"\xd3" + struct.pack(">q", n))


def numbers(entries):
    return ordered([(k, int64(v)) for k, v in entries])


def tween(src, dst=None, count=0, max_count=0, kind=""):
    """A tween value; a value at rest has no kind until it is read back."""
    return ordered([("src", float(src)), ("dst", float(src if dst is None else dst)), ("count", count),
                    ("maxCount", max_count), ("tweenType", kind)])


def tint(red=None, green=None, blue=None, gray=None, kind=""):
    return ordered([(name, channel or tween(0, kind=kind)) for name, channel in
                    (("red", red), ("green", green), ("blue", blue), ("gray", gray))])


def text_id(n):
    return bytes(15) + bytes([n])


NIL_ID = bytes(16)


def picture(kind="", **fields):
    """A picture's saved form, in its order, with the given fields; the
    others' tween values of that kind."""
    rest = tween(0, kind=kind)
    form = [
        ("imageName", ""), ("textId", NIL_ID), ("x", rest), ("y", rest), ("z", rest),
        ("scaleX", rest), ("scaleY", rest), ("angle", rest), ("opacity", rest), ("tint", tint(kind=kind)),
        ("originX", 0.0), ("originY", 0.0), ("coordinateType", ""), ("anchorX", 0.0), ("anchorY", 0.0),
        ("blendType", ""), ("priority", ""), ("touchable", False), ("animationSpeed", 0), ("renderMode", "regular"),
        ("width", 0), ("height", 0), ("gameStateValuesSnapshot", None),
    ]
    keys = [k for k, _ in form]
    for key, value in fields.items():
        if key in keys:
            form[keys.index(key)] = (key, value)
        else:
            form.append((key, value))
    return ordered(form)


def pictures(slots):
    return ordered([("pictures", array(slots))])


def written(kind=""):
    """The test's collection; read back, its values at rest have `kind`."""
    def rest(value):
        return tween(value, kind=kind)
    return pictures([
        None,
        # Add(1, ...), Move(1, 5, 0, 10, "easeIn"), Tint(1, 0.5, -0.25, 0, 1, 20, ""), two ticks.
        picture(kind, imageName="strip", x=tween(10, 15, 8, 10, "easeIn"), y=tween(-20, -20, 8, 10, "easeIn"),
                z=rest(3), scaleX=rest(0.5), scaleY=rest(2), angle=rest(0.25), opacity=rest(0.75),
                tint=tint(tween(0, 0.5, 18, 20, "linear"), tween(0, -0.25, 18, 20, "linear"),
                          tween(0, 0, 18, 20, "linear"), tween(0, 1, 18, 20, "linear")),
                originX=-1.0, originY=1.0, coordinateType="screen", anchorX=0.5, anchorY=0.25, blendType="add",
                priority="bottom", touchable=True, animationSpeed=3),
        None,
        # A text picture showing "\v[2] and \lv[1]".
        picture(kind, textId=text_id(4), x=rest(4), y=rest(6), scaleX=rest(1), scaleY=rest(1), opacity=rest(1),
                priority="text",
                gameStateValuesSnapshot=ordered([("globalNumbers", numbers([(2, 40)])), ("argNumbers", numbers([])),
                                                 ("argLocalizedStrings", ordered([])),
                                                 ("localNumbers", numbers([(1, -5)]))])),
        picture(kind, imageName="sign", scaleX=rest(1), scaleY=rest(1), opacity=rest(1), priority="top",
                renderMode="nine_patch_scale", width=30, height=12,
                shader=ordered([("data", ordered([("name", "water")]))])),
    ])


def read_cases():
    cases = []
    # An older form: a size suffix, no "z", an empty priority, keys of its own.
    cases.append([
        pictures([None, ordered([("text", "old"), ("imageName", "sign_9_4"),
                                 ("x", ordered([("dst", 7.0), ("src", 7.0)])), ("extra", [1, {"a": None}]),
                                 ("priority", ""), ("gameStateValuesSnapshot", None)])]),
        pictures([None, picture(imageName="sign", x=tween(7, 7, 0, 0, "linear"), priority="overlay")]),
    ])
    # A snapshot read in another key order, with an unknown key elsewhere.
    cases.append([
        ordered([("version", 3), ("pictures", array([picture(
            textId=text_id(4), priority="text",
            gameStateValuesSnapshot=ordered([("localNumbers", {1: 2}), ("argLocalizedStrings", {0: text_id(9)}),
                                             ("argNumbers", None), ("globalNumbers", {})]))]))]),
        pictures([picture("linear", textId=text_id(4), priority="text",
                          gameStateValuesSnapshot=ordered([
                              ("globalNumbers", numbers([])), ("argNumbers", numbers([])),
                              ("argLocalizedStrings", ordered([(0, text_id(9))])),
                              ("localNumbers", numbers([(1, 2)]))]))]),
    ])
    both = "pictures: Pictures.DecodeMsgpack failed: pictures: imageName and textID must be exclusive but not"
    cases.append([pictures([ordered([("imageName", "sign"), ("textId", text_id(1))])]), both])
    cases.append([pictures([ordered([("textId", text_id(1)), ("imageName", "sign")])]), both])
    cases.append([
        pictures([picture(textId=text_id(1), gameStateValuesSnapshot=ordered([("stray", {})]))]),
        "pictures: Pictures.DecodeMsgpack failed: pictures: picture.DecodeMsgpack failed: "
        "picture: gameStateValuesSnapshot.DecodeMsgpack failed: invalid key: stray",
    ])
    cases.append([pictures([ordered([("x", "left")])]),
                  "pictures: Pictures.DecodeMsgpack failed: pictures: picture.DecodeMsgpack failed: "])
    cases.append([Raw(b"\x81\xa8pictures\x92\xc0"), "pictures: Pictures.DecodeMsgpack failed: "])
    return array([array([pack(form), isinstance(outcome, Raw), pack(outcome) if isinstance(outcome, Raw) else outcome])
                  for form, outcome in cases])


def files():
    return {"written.msgpack": pack(written()), "read_back.msgpack": pack(written("linear")),
            "read_cases.msgpack": pack(read_cases())}


def check(directory):
    # The hand-packed parts mean what python3-msgpack reads.
    forms = msgpack.unpackb(files()["written.msgpack"], raw=False, strict_map_key=False)
    if forms["pictures"][3]["gameStateValuesSnapshot"]["localNumbers"] != {1: -5}:
        return ["written.msgpack: the values snapshot's local numbers do not read back as {1: -5}"]
    return []
