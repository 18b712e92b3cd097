"""The command line of the scripts that pack a package's test files with
python3-msgpack (testdata/*.py):

  script write DIR   writes each file into DIR
  script check DIR   packs them again and compares with the committed files

A script describes its files and hands them over:

  sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../../tools/pymsgpack"))
  import packed_files
  packed_files.main({"written.msgpack": msgpack.packb(written(), use_bin_type=True)})
"""

import os
import sys


def main(files):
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
