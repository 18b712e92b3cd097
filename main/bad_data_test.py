#!/usr/bin/python3
"""The player as shipped over data folders a new user may hand it: a folder
that does not exist, a damaged project file and a damaged asset archive.
Each run ends with status 1 and writes one line on the standard error that
names the file and the log's place; the log holds the same error.

  bad_data_test.py [--wine] PLAYER DATA

PLAYER is the program (player.exe, run under Wine, with --wine), DATA the
sample game's folder, copied and then damaged here. Needs DISPLAY.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import window_capture  # noqa: E402


def damaged(data, work, name, keep):
    """A copy of the sample game whose file `name` keeps only its first
    `keep` bytes."""
    folder = os.path.join(work, "data-" + name.replace(".", "-"))
    shutil.copytree(data, folder)
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        head = f.read(keep)
    with open(path, "wb") as f:
        f.write(head)
    return folder


def main(argv):
    parsed = window_capture.command_line(argv, __doc__, 2)
    if parsed is None:
        return 2
    (player, data), flags = parsed
    wine = "--wine" in flags
    work = tempfile.mkdtemp(prefix="bad-data-")
    # (the folder, what the error line must name)
    cases = [
        (os.path.join(work, "none"), "project.msgpack does not exist"),
        (damaged(data, work, "project.msgpack", 100), "project.msgpack: "),
        (damaged(data, work, "assets.msgpack", 100), "assets.msgpack"),
    ]
    failures = []
    for i, (folder, named) in enumerate(cases):
        install = os.path.join(work, "install-%d" % i)
        os.makedirs(install)
        command, env = window_capture.program_command(player, ["-skip-splash"], folder, install, wine)
        run = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        lines = [line for line in run.stderr.decode(errors="replace").splitlines() if line.startswith("player: ")]
        log_path = os.path.join(install, "userdata", "42", "local", "game.log")
        log = open(log_path, errors="replace").read() if os.path.exists(log_path) else ""
        what = "%s: " % folder
        if run.returncode != 1:
            failures.append(what + "status %d, want 1" % run.returncode)
        if len(lines) != 1:
            failures.append(what + "%d error lines on the standard error, want 1: %r" % (len(lines), lines))
            continue
        line = lines[0]
        if named not in line:
            failures.append(what + "the error line does not name %r: %s" % (named, line))
        if not line.endswith("game.log)") or "(more in " not in line:
            failures.append(what + "the error line does not give the log's place: " + line)
        cause = line[len("player: "):line.rfind(" (more in ")]
        if cause not in log:
            failures.append(what + "the log does not hold the error %r" % cause)
    shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
