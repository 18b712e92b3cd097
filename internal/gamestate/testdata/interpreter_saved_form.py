"""Saved forms of an interpreter, packed by python3-msgpack (among the
package's files of saved_forms.py, run by scripts/msgpack_forms.py).

interpreter_saved.msgpack is the interpreter that interpreter_saved_form_test.cpp
builds: interpreter 3 of event 5 (map 1, room 2, page 1), with arguments
[9] and ["hi"] and local variables [0, -3], calling common event 1 with the
argument 7 and the return variable "variable" 3; its sub, interpreter 4,
waits in the second tick of a wait of 5 ticks. The test compares the bytes
its writer writes with this file, 19 keys in their order.

interpreter_older.msgpack is a form another writer made: keys in another
order, integers in other widths, the markers of older saved games, the keys
"auto" and "waitingRequestId", no moveCharacterState and a nil return
variable; the test reads it. Interpreter variables and return variables
hold their numbers in the nine-byte int 64 form, which python3-msgpack never
picks for small values, so those are packed by hand. Run with Debian's
python3-msgpack: /usr/bin/python3.
"""

import struct

import msgpack


class Raw:
    """Bytes packed by hand, placed as they are."""

    def __init__(self, data):
        self.data = data


def int64(n):
    return Raw(b"\xd3" + struct.pack(">q", n))


def uint64(n):
    return Raw(b"\xcf" + struct.pack(">Q", n))


def pack(value):
    """A value with Raw parts; maps keep their order."""
    if isinstance(value, Raw):
        return value.data
    if isinstance(value, dict):
        assert len(value) < 16 * 16 * 16 * 16
        head = bytes([0x80 | len(value)]) if len(value) < 16 else b"\xde" + struct.pack(">H", len(value))
        return head + b"".join(pack(k) + pack(v) for k, v in value.items())
    if isinstance(value, list):
        assert len(value) < 16
        return bytes([0x90 | len(value)]) + b"".join(pack(v) for v in value)
    return msgpack.packb(value, use_bin_type=True)


def command(name, args):
    return {"name": name, "args": args, "branches": [], "isFolded": False}


def wait(time):
    return command("wait", {"time": time, "timeValueType": "constant"})


def iterator(commands):
    return {"indices": [0], "commands": commands, "terminating": False, "loopRangeStates": {}}


def variables(numbers, strings):
    return {"numbers": [int64(n) for n in numbers], "localizedStrings": [], "strings": strings}


def interpreter(id, page, it, waiting_count, sub, is_sub, args, locals_, returns):
    return {
        "id": id, "mapId": 1, "roomId": 2, "eventId": 5, "pageIndex": page, "commandIterator": it,
        "terminated": False, "waitingCount": waiting_count, "waitingCommand": False, "waitingId": 0,
        "waitingInterpreterId": 0, "moveCharacterState": None, "repeat": False, "sub": sub,
        "routeSkip": False, "isSub": is_sub, "argVariables": args, "localVariables": locals_,
        "returnVariables": returns,
    }


def saved():
    call = command("call_common_event", {
        "eventId": 1,
        "args": [{"valueType": "constant", "value": 7, "argType": "number", "argId": 0}],
        "returns": [{"idType": "variable", "id": 3}],
        "callType": "",
    })
    sub = interpreter(4, -1, iterator([wait(5)]), 4, None, True, variables([7], []), None,
                      [{"id": int64(3), "idType": "variable"}])
    return interpreter(3, 1, iterator([call, wait(2)]), 0, sub, False, variables([9], ["hi"]),
                       variables([0, -3], []), [])


def older():
    return {
        "returnVariables": [None, {"idType": "local_variable", "id": 2}],
        "auto": True,
        "eventId": uint64(7),
        "id": int64(12),
        "waitingRequestId": 9,
        "route": True,
        "parallel": True,
        "pageRoute": False,
        "commandIterator": iterator([wait(3)]),
        "waitingCount": 2,
        "repeat": True,
        "mapId": 1,
        "roomId": 2,
        "pageIndex": -1,
    }


def files():
    return {"interpreter_saved.msgpack": pack(saved()), "interpreter_older.msgpack": pack(older())}


def check():
    """The hand-packed parts must mean what python3-msgpack reads."""
    packed = files()
    read = msgpack.unpackb(packed["interpreter_saved.msgpack"], raw=False)
    failures = []
    if list(read) != list(saved()) or read["sub"]["argVariables"]["numbers"] != [7]:
        failures.append("interpreter_saved.msgpack does not read back as the interpreter it packs")
    if msgpack.unpackb(packed["interpreter_older.msgpack"], raw=False)["id"] != 12:
        failures.append("interpreter_older.msgpack does not read back as interpreter 12")
    return failures
