#!/usr/bin/python3
"""Cross-check of the runtime's MessagePack reader and writer with python3-msgpack.

  crosscheck.py write DIR   packs the values below with python3-msgpack into
                            DIR/python_values.msgpack (read by crosscheck_test.cpp)
  crosscheck.py check DIR   packs them again and compares with the committed file, then
                            unpacks DIR/encoder_values.msgpack (written by our Encoder,
                            compared byte for byte by crosscheck_test.cpp) and checks
                            that it holds the values that the C++ test encodes

Both files hold one array of [name, value] pairs. Run with Debian's python3-msgpack:
/usr/bin/python3 (whatever python3 comes first on PATH may lack the module).
"""

import os
import struct
import sys

import msgpack


def pack(value):
    return msgpack.packb(value, use_bin_type=True)


def array_header(n):
    if n <= 15:
        return bytes([0x90 | n])
    if n <= 0xFFFF:
        return b"\xdc" + struct.pack(">H", n)
    return b"\xdd" + struct.pack(">I", n)


def python_entries():
    """(name, encoded value) in file order; values packed by python3-msgpack,
    plus a few forms that it never picks itself (built by hand)."""
    entries = []
    ints = [0, 1, 127, 128, 255, 256, 65535, 65536, 2**32 - 1, 2**32, 2**63 - 1, 2**64 - 1,
            -1, -32, -33, -128, -129, -32768, -32769, -2**31, -2**31 - 1, -2**63]
    for n in ints:
        entries.append(("int %d" % n, pack(n)))
    # Wider forms than needed: readers must take any width.
    entries.append(("int8 form 5", b"\xd0\x05"))
    entries.append(("int64 form 7", b"\xd3" + struct.pack(">q", 7)))
    entries.append(("uint16 form 1", b"\xcd\x00\x01"))
    entries.append(("uint64 form 2", b"\xcf" + struct.pack(">Q", 2)))
    # Every other width, and the values next to the int32 and int64 limits.
    entries.append(("uint8 form 0", b"\xcc\x00"))
    entries.append(("int16 form -3", b"\xd1" + struct.pack(">h", -3)))
    entries.append(("int32 form 2147483647", b"\xd2" + struct.pack(">i", 2**31 - 1)))
    entries.append(("uint32 form 2147483648", b"\xce" + struct.pack(">I", 2**31)))
    entries.append(("int64 form -2147483649", b"\xd3" + struct.pack(">q", -2**31 - 1)))
    entries.append(("uint64 form 9223372036854775813", b"\xcf" + struct.pack(">Q", 2**63 + 5)))
    for f in [0.0, 1.5, -2.25, 1e300]:
        entries.append(("float64 %r" % f, pack(f)))
    entries.append(("float32 1.5", msgpack.Packer(use_single_float=True).pack(1.5)))
    entries.append(("nil", pack(None)))
    entries.append(("true", pack(True)))
    entries.append(("false", pack(False)))
    for n in [0, 31, 32, 255, 256, 65536]:
        entries.append(("str %d" % n, pack("a" * n)))
    entries.append(("str utf-8", pack("h\u00e9\u65e5\U0001F600")))
    for n in [0, 255, 256, 65536]:
        entries.append(("bin %d" % n, pack(bytes(i % 256 for i in range(n)))))
    for n in [0, 15, 16, 65536]:
        entries.append(("array %d" % n, pack([i % 128 for i in range(n)])))
    for n in [0, 15, 16]:
        entries.append(("map %d" % n, pack({"k%d" % i: i for i in range(n)})))
    entries.append(("nested", pack({"a": {"b": [1, {"c": None}], "d": -1.5}, "e": []})))
    return entries


def python_values():
    entries = python_entries()
    out = array_header(len(entries))
    for name, value in entries:
        out += b"\x92" + pack(name) + value
    return out


def encoder_expected():
    """What our Encoder writes into encoder_values.msgpack (crosscheck_test.cpp)."""
    expected = []
    for n in [0, 127, 128, 255, 256, 65535, 65536, 2**32 - 1, 2**32, 2**63 - 1,
              -1, -32, -33, -128, -129, -32768, -32769, -2**31, -2**31 - 1, -2**63]:
        expected.append(["EncodeInt %d" % n, n])
        expected.append(["EncodeInt64 %d" % n, n])
    for f in [0.0, 1.5, -2.25, 1e300]:
        expected.append(["EncodeFloat64 %r" % f, f])
    expected.append(["EncodeNil", None])
    expected.append(["EncodeBool true", True])
    expected.append(["EncodeBool false", False])
    for n in [0, 31, 32, 255, 256, 65536]:
        expected.append(["EncodeString %d" % n, "b" * n])
    expected.append(["EncodeString utf-8", "h\u00e9\u65e5\U0001F600"])
    expected.append(["nested map", {"a": {"b": 1, "c": [1, 2, 3]}, "d": [], "e": {}}])
    expected.append(["array 16", list(range(16))])
    expected.append(["map 16", {"k%d" % i: i for i in range(16)}])
    expected.append(["EncodeAny list", [1, 300, -70000]])
    expected.append(["EncodeAny dictionary", {"bgm": 80, "se": 100}])
    expected.append(["EncodeAny record", {"name": "sky", "scrollX": -2}])
    expected.append(["EncodeAny bytes", b"\x00\x01\xff"])
    expected.append(["EncodeAny int64 list", WIDE_INTS])
    return expected


# The int64_t values that the generic writer must write in python3-msgpack's
# own (shortest) forms.
WIDE_INTS = [0, 127, 128, 2**31 - 1, 2**31, 3000000000, 2**32, 2**63 - 1, -33, -2**31, -2**31 - 1, -2**63]


def entry_bytes(data):
    """The bytes of each [name, value] entry of a file, by name."""
    unpacker = msgpack.Unpacker(raw=False, strict_map_key=False)
    unpacker.feed(data)
    out = {}
    for _ in range(unpacker.read_array_header()):
        start = unpacker.tell()
        name = unpacker.unpack()[0]
        out[name] = data[start:unpacker.tell()]
    return out


def shortest_form_failures(data):
    """EncodeInt and the generic writer of integers must pick the form that
    python3-msgpack picks for the same value."""
    failures = []
    for name, got in entry_bytes(data).items():
        if name.startswith("EncodeInt ") or name == "EncodeAny int64 list":
            value = msgpack.unpackb(got, raw=False)[1]
            want = pack([name, value])
            if got != want:
                failures.append("%s: wrote %s, python3-msgpack writes %s" % (name, got.hex(), want.hex()))
    return failures


def check(directory):
    failures = []
    with open(os.path.join(directory, "python_values.msgpack"), "rb") as f:
        committed = f.read()
    if committed != python_values():
        failures.append("python_values.msgpack differs from what python3-msgpack packs now")
    with open(os.path.join(directory, "encoder_values.msgpack"), "rb") as f:
        encoded = f.read()
    ours = msgpack.unpackb(encoded, raw=False, strict_map_key=False)
    failures += shortest_form_failures(encoded)
    expected = encoder_expected()
    if len(ours) != len(expected):
        failures.append("encoder_values.msgpack holds %d entries, expected %d" % (len(ours), len(expected)))
    for got, want in zip(ours, expected):
        # Equal values of equal types (True == 1 in Python, so compare types too).
        if got != want or type(got[1]) is not type(want[1]):
            failures.append("%s: got %r, want %r" % (want[0], got, want))
    for failure in failures:
        print("crosscheck: " + failure[:300], file=sys.stderr)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


def main(argv):
    if len(argv) != 3 or argv[1] not in ("write", "check"):
        print(__doc__, file=sys.stderr)
        return 2
    if argv[1] == "write":
        with open(os.path.join(argv[2], "python_values.msgpack"), "wb") as f:
            f.write(python_values())
        return 0
    return check(argv[2])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
