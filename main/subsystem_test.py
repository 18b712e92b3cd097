#!/usr/bin/python3
"""Checks the subsystem a Windows program is linked for, read from its PE
header: "windows" (a window program, for which Windows opens no console) or
"console".

  subsystem_test.py PROGRAM.exe windows|console
"""

import struct
import sys

SUBSYSTEMS = {2: "windows", 3: "console"}


def subsystem(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        raise ValueError("%s: not an MZ program" % path)
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("%s: no PE header" % path)
    # The optional header follows the 4-byte signature and the 20-byte file
    # header; its Subsystem field is at offset 68 in both PE32 and PE32+.
    (value,) = struct.unpack_from("<H", data, pe + 4 + 20 + 68)
    return SUBSYSTEMS.get(value, "subsystem %d" % value)


def main(argv):
    if len(argv) != 3 or argv[2] not in SUBSYSTEMS.values():
        print(__doc__)
        return 2
    got = subsystem(argv[1])
    if got != argv[2]:
        print("%s: linked for %s, want %s" % (argv[1], got, argv[2]))
        return 1
    print("%s: %s" % (argv[1], got))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
