"""The write-or-check step of the packages' saved-form fixtures.

A package's testdata/saved_forms.py packs its fixtures with python3-msgpack
and ends with

    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../../tools"))
    import msgpack_fixtures
    msgpack_fixtures.main(files())

so that `saved_forms.py write DIR` writes them into DIR and `saved_forms.py
check DIR` (the test command's check) compares them with the committed ones.
"""

import os
import sys


def main(files):
    """files: file name -> bytes."""
    mode, folder = sys.argv[1], sys.argv[2]
    failed = False
    for name, content in files.items():
        path = os.path.join(folder, name)
        if mode == "write":
            with open(path, "wb") as f:
                f.write(content)
        else:
            with open(path, "rb") as f:
                if f.read() != content:
                    print("%s differs from what python3-msgpack packs" % path)
                    failed = True
    sys.exit(1 if failed else 0)
