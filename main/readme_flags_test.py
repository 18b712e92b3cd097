#!/usr/bin/python3
"""The README's table of flags against the flags the player itself lists
under -h: the table names every flag the program has and none it lacks,
and writes a value (`-name VALUE` or `-name=value`; `=true` or `=false`
is no value) beside exactly the flags that take one.

  readme_flags_test.py PLAYER README

PLAYER is the program, README the README.md whose table starts at the
row "| Flag | Effect |". Needs no display: -h ends the run before the
window opens.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# A flag as the table writes it: `-name`, `-name VALUE` or `-name=value`.
README_FLAG = re.compile(r"-([a-z][a-z0-9-]*)(?:([ =])(\S+))?")
# The values a flag without one may still be written with.
BOOL_VALUES = {"1", "0", "t", "f", "T", "F", "true", "false", "TRUE", "FALSE", "True", "False"}
# A flag as the usage lists it: "  -name", with " string" after a flag that
# takes a value; its usage text follows on the next line, or after a tab
# for a one-letter flag.
USAGE_FLAG = re.compile(r"  -(\S+?)( string)?(?:\t.*)?")


def readme_flags(path):
    """{name: whether the table writes a value} and the table's faults."""
    lines = open(path, encoding="utf-8").read().splitlines()
    if "| Flag | Effect |" not in lines:
        return {}, ["%s: no row \"| Flag | Effect |\"" % path]
    flags, faults = {}, []
    for row in lines[lines.index("| Flag | Effect |") + 2:]:
        if not row.startswith("|"):
            break
        cell = row.split("|")[1]
        written = re.findall(r"`([^`]*)`", cell)
        if not written:
            faults.append("README: a row of the flag table names no flag: " + row)
        for text in written:
            match = README_FLAG.fullmatch(text)
            if match is None:
                faults.append("README: %r in the flag table is no flag" % text)
                continue
            name, separator, value = match.groups()
            flags[name] = value is not None and not (separator == "=" and value in BOOL_VALUES)
    return flags, faults


def program_flags(player):
    """{name: whether it takes a value} from `player -h`, and its faults."""
    install = tempfile.mkdtemp(prefix="readme-flags-")
    try:
        env = dict(os.environ, PLAYER_STEAM_INSTALL_DIR=install, PLAYER_STEAM_USER_ID="42")
        run = subprocess.run([player, "-h"], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=60)
    finally:
        shutil.rmtree(install, ignore_errors=True)
    usage = run.stderr.splitlines()
    if run.returncode != 0 or "Flags:" not in usage:
        return {}, ["player -h: status %d, no \"Flags:\" in:\n%s" % (run.returncode, run.stderr)]
    flags = {}
    for line in usage[usage.index("Flags:") + 1:]:
        match = USAGE_FLAG.fullmatch(line)
        if match is not None:
            flags[match.group(1)] = match.group(2) is not None
    if not flags:
        return {}, ["player -h lists no flags:\n" + run.stderr]
    return flags, []


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    player, readme = argv[1:]
    documented, faults = readme_flags(readme)
    accepted, program_faults = program_flags(player)
    faults += program_faults
    if not program_faults:
        for name in sorted(set(documented) - set(accepted)):
            faults.append("README: the flag table names -%s, which the program does not have" % name)
        for name in sorted(set(accepted) - set(documented)):
            faults.append("README: the flag table misses -%s" % name)
        for name in sorted(set(documented) & set(accepted)):
            if documented[name] and not accepted[name]:
                faults.append("README: the flag table writes -%s with a value, but it takes none" % name)
            if accepted[name] and not documented[name]:
                faults.append("README: the flag table writes -%s without the value it takes" % name)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
