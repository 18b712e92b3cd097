#!/usr/bin/python3
"""Project files built to break the reader, kept as seeds of the fuzz targets
and replayed by hostile_input_test.cpp (which builds the large ones itself).

  hostile.py write DIR   writes the files below into DIR (testdata/fuzz)

  nested-claims.msgpack  a table cell of 505 nested array 32 headers, each
                         claiming as many elements as bytes remain, padded
                         with nils (16 KB): the claims add up to far more
                         memory than the input could fill
  nil-sections.msgpack   credits.sections as an array 32 of 4,096 nils
  deep-branches.msgpack  a common event whose command nests 600 levels
                         through "branches"
  deep-routes.msgpack    the same through set_route's "commands"
  sample-project.msgpack the sample game's project, as a start for mutations
                         (copied by hand from build/linux/games/sample)

Run with Debian's python3-msgpack: /usr/bin/python3.
"""

import os
import struct
import sys

import msgpack


def pack(value):
    return msgpack.packb(value, use_bin_type=True)


def fixmap(n):
    return bytes([0x80 | n])


def project(data_key, data_value):
    """A project whose data record holds one key, given as packed bytes."""
    return fixmap(2) + pack("version") + pack(1) + pack("data") + fixmap(1) + pack(data_key) + data_value


def nested_claims(total=16384, levels=505):
    head = project("tables", b"\x91" + fixmap(3) + pack("name") + pack("t") + pack("schema") + fixmap(0)
                   + pack("records") + b"\x91" + fixmap(1) + pack("id"))
    out = bytearray(head)
    for _ in range(levels):
        remaining = total - len(out) - 5
        out += b"\xdd" + struct.pack(">I", remaining)
    out += b"\xc0" * (total - len(out))
    return bytes(out)


def nil_sections(count=4096):
    return project("credits", fixmap(1) + pack("sections") + b"\xdd" + struct.pack(">I", count) + b"\xc0" * count)


def command(name, args, branches):
    return fixmap(3) + pack("name") + pack(name) + pack("args") + args + pack("branches") + branches


def deep_branches(levels=600):
    inner = command("save", b"\xc0", b"\x90")
    for _ in range(levels):
        inner = command("if", pack({"conditions": [], "matchType": "and"}), b"\x91\x91" + inner)
    return common_event(inner)


def deep_routes(levels=600):
    inner = command("save", b"\xc0", b"\x90")
    for _ in range(levels):
        inner = command("set_route", fixmap(1) + pack("commands") + b"\x91" + inner, b"\x90")
    return common_event(inner)


def common_event(commands):
    return project("commonEvents", b"\x91" + fixmap(2) + pack("id") + pack(1) + pack("commands") + b"\x91" + commands)


FILES = {
    "nested-claims.msgpack": nested_claims,
    "nil-sections.msgpack": nil_sections,
    "deep-branches.msgpack": deep_branches,
    "deep-routes.msgpack": deep_routes,
}


def main(argv):
    if len(argv) != 3 or argv[1] != "write":
        print(__doc__, file=sys.stderr)
        return 2
    for name, build in FILES.items():
        with open(os.path.join(argv[2], name), "wb") as f:
            f.write(build())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
