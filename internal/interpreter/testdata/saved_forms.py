"""Saved forms of interpreter variables and return variables, packed by
python3-msgpack (checked by scripts/msgpack_forms.py).

written.msgpack holds one array of the saved forms that variables_test.cpp
writes (it compares its bytes with this file and reads them back). Numbers
are in the nine-byte int 64 form, which python3-msgpack never picks for
small values, so they are packed by hand with struct.
"""

import struct

import msgpack


def int64(n):
    return b"\xd3" + struct.pack(">q", n)


def pack(value):
    return msgpack.packb(value, use_bin_type=True)


def array(items):
    assert len(items) < 16
    return bytes([0x90 | len(items)]) + b"".join(items)


def variables(numbers, localized, strings):
    return (b"\x83" + pack("numbers") + array([int64(n) for n in numbers]) +
            pack("localizedStrings") + array([pack(s) for s in localized]) +
            pack("strings") + array([pack(s) for s in strings]))


def written():
    return array([
        variables([1, -2, 0, 0, 0, 0, 2**63 - 1],
                  ["00000000-0000-0000-0000-000000000000", "0123abcd-4567-89ef-0123-456789abcdef"],
                  ["", "h\u00e9llo"]),
        variables([], [], []),
        b"\x82" + pack("id") + int64(-1) + pack("idType") + pack("local_variable"),
    ])


def files():
    content = written()
    # The hand-packed parts must mean what python3-msgpack reads.
    values = msgpack.unpackb(content, raw=False)
    assert values[0]["numbers"] == [1, -2, 0, 0, 0, 0, 2**63 - 1] and values[2] == {"id": -1, "idType": "local_variable"}
    return {"written.msgpack": content}
