#!/usr/bin/python3
"""Saved forms of custom shader effects, packed by python3-msgpack.

  msgpack_forms.py write DIR   writes the files below into DIR
  msgpack_forms.py check DIR   packs them again and compares with the committed files

written.msgpack holds the saved form that shader_test.cpp writes for an
effect named water (it compares its bytes with this file); other_keys.msgpack
holds one array of saved maps that the reader takes or refuses. Run with
Debian's python3-msgpack: /usr/bin/python3.
"""

import msgpack


def written():
    return {"data": {"name": "water"}}


def other_keys():
    return [
        # A record with a key of its own beside the name (passed over), and
        # the name as binary.
        {"data": {"extra": [1, 2], "name": b"ripple"}},
        # A key other than "data".
        {"data": {"name": "water"}, "time": 90},
        # A name that is not a text.
        {"data": {"name": 7}},
    ]


def files():
    return {
        "written.msgpack": msgpack.packb(written(), use_bin_type=True),
        "other_keys.msgpack": msgpack.packb(other_keys(), use_bin_type=True),
    }
