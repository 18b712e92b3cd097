"""The command line that the test-data scripts share.

  <name>.py write DIR   packs the items into DIR/<name>.msgpack
  <name>.py check DIR   packs them again and compares with the committed file
"""

import sys

import msgpack


def write_or_check(usage, name, items):
    """Runs the command line for the file `name`.msgpack; `items` gives what it holds."""
    if len(sys.argv) != 3 or sys.argv[1] not in ("write", "check"):
        sys.exit(usage)
    path = sys.argv[2] + "/" + name + ".msgpack"
    data = msgpack.packb(items(), use_bin_type=True)
    if sys.argv[1] == "write":
        with open(path, "wb") as f:
            f.write(data)
        return
    with open(path, "rb") as f:
        if f.read() != data:
            sys.exit(f"{name}.msgpack differs from what {name}.py packs; run {name}.py write")
