#!/usr/bin/python3
"""The shared driver of the python3-msgpack cross-checks of saved forms.

  msgpack_forms.py write DIR   packs the files of DIR/saved_forms.py with
                               python3-msgpack into DIR
  msgpack_forms.py check DIR   packs them again and compares them with the
                               committed files, then runs the package's own
                               checks of the files our writers wrote

DIR/saved_forms.py (a package's testdata folder) defines files(), the file
names and the bytes python3-msgpack packs for them, which the package's C++
tests compare with what our writers write or read back; and, if it checks
what our writers wrote with python3-msgpack's reader, check(directory), the
list of failures. Each package's CMakeLists.txt runs the check as a test
(player_saved_forms_check). Run with Debian's python3-msgpack:
/usr/bin/python3.
"""

import importlib.util
import os
import sys


def load(directory):
    path = os.path.join(directory, "saved_forms.py")
    spec = importlib.util.spec_from_file_location("package_saved_forms", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) != 3 or argv[1] not in ("write", "check"):
        print(__doc__)
        return 2
    mode, directory = argv[1], argv[2]
    forms = load(directory)
    failures = []
    for name, content in forms.files().items():
        path = os.path.join(directory, name)
        if mode == "write":
            with open(path, "wb") as f:
                f.write(content)
            continue
        with open(path, "rb") as f:
            if f.read() != content:
                failures.append("%s differs from what python3-msgpack packs" % path)
    if mode == "check" and hasattr(forms, "check"):
        failures += forms.check(directory)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
