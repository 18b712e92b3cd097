#!/usr/bin/python3
"""The Windows paths that the tests hand to programs under Wine
(window_capture.windows_path, made without a Wine process) against Wine's
own mapping, winepath -w, in the test's prefix (WINEPREFIX): folders and
files, made or not, with spaces and letters beyond ASCII, relative and
with "." and ".."; and the paths no Windows path can carry refused.

  wine_path_test.py

winepath, a Wine process, is started once for all the paths; a start that
fails is tried again, twice at most, and every refusal is reported when
all fail.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import window_capture  # noqa: E402

WINEPATH_TRIES = 3


def winepath(paths):
    """winepath -w's Windows path of each of `paths`, from one run; the
    refusals of every try when none gave them."""
    refusals = []
    for attempt in range(WINEPATH_TRIES):
        try:
            done = subprocess.run(["winepath", "-w"] + paths, capture_output=True, text=True,
                                  timeout=window_capture.TOOL_SECONDS)
        except subprocess.TimeoutExpired:
            refusals.append("try %d: no answer within %d s" % (attempt + 1, window_capture.TOOL_SECONDS))
            continue
        lines = done.stdout.splitlines()
        if done.returncode == 0 and len(lines) == len(paths):
            return lines, []
        refusals.append("try %d: status %d, %d lines for %d paths, standard error %r" %
                        (attempt + 1, done.returncode, len(lines), len(paths), done.stderr.strip()))
    return None, refusals


def main():
    if not os.environ.get("WINEPREFIX"):
        print(__doc__)
        return 2
    work = tempfile.mkdtemp(prefix="wine-path-")
    made = os.path.join(work, "a folder", "d\u00e9j\u00e0 vu")
    os.makedirs(made)
    os.chdir(work)
    # Each path as the tests may give it: what winepath -w says of it must
    # be what windows_path says. Wine resolves a relative path from the
    # working folder, as windows_path does.
    paths = [
        work,
        made,
        os.path.join(made, "achievements.txt"),  # a file the program makes later
        os.path.join(work, "not made", "game.log"),
        "a folder",
        os.path.join(".", "a folder", "..", "a folder", "d\u00e9j\u00e0 vu"),
        "/",
    ]
    failures = []
    want, refusals = winepath(paths)
    if want is None:
        failures.append("winepath -w gave no answer in %d tries: %s" % (WINEPATH_TRIES, "; ".join(refusals)))
    else:
        for path, expected in zip(paths, want):
            got = window_capture.windows_path(path)
            if got != expected:
                failures.append("windows_path(%r) is %r, winepath -w says %r" % (path, got, expected))
    # winepath gives these a path that names no file (or a character of
    # Wine's private range): refused.
    refused_names = ["a:b", "star*", "question?", "back\\slash", 'quote"', "less<", "more>", "pipe|"]
    for refused in refused_names:
        try:
            got = window_capture.windows_path(os.path.join(work, refused))
            failures.append("windows_path of a name with %r gave %r, not a refusal" % (refused, got))
        except ValueError:
            pass
    os.chdir("/")
    shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    if not failures:
        print("wine_path: %d paths as winepath -w maps them, %d refused" % (len(paths), len(refused_names)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
