#!/usr/bin/python3
"""scripts/play as a player uses it, over a tree of its own: its set-up and
cmake stood in for (a cmake that prints lines as the real one does and
fails when asked), the program and the sample game those of the build.

- Two data folders of the same name in different places, each played with
  -quickplay (a new game that saves at once), keep two saves in two install
  folders named after them, and the second game's new game leaves the
  first game's save as it was.
- The game's window is of the game's class (X11's WM_CLASS): its key,
  "sample-lantern-path", not the window system's default.
- PLAYER_STEAM_INSTALL_DIR, when set, is the install folder as it is.
- What cmake prints goes to build/linux/play.log, not to the terminal; when
  the build fails it is printed, and the script fails.
- A folder that is no game's (no project.msgpack, or no assets.msgpack):
  the script says which file is missing, fails, and makes no install
  folder.

  play_script_test.py PLAYER DATA

PLAYER is the program, DATA the sample game's folder. Needs DISPLAY, xdotool
and xwininfo.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import window_capture  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../scripts/play")
CMAKE_LINE = "-- a line that cmake prints"
STUB_CMAKE = """#!/bin/sh
echo "%s"
echo "fontconv: a line that the font converter prints" >&2
exit ${STUB_CMAKE_STATUS:-0}
""" % CMAKE_LINE
USER = "42"
GAME_KEY = "sample-lantern-path"  # the sample game's key, its window's class


def tree(work, player, data):
    """A copy of the repository's scripts/play with a set-up that does
    nothing, the build's program and sample game linked into its build
    folder, and a cmake stand-in in bin/."""
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(SCRIPT, os.path.join(root, "scripts", "play"))
    setup = os.path.join(root, "scripts", "setup")
    with open(setup, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.makedirs(os.path.join(root, "build", "linux", "main"))
    os.makedirs(os.path.join(root, "build", "linux", "games"))
    os.symlink(os.path.abspath(player), os.path.join(root, "build", "linux", "main", "player"))
    os.symlink(os.path.abspath(data), os.path.join(root, "build", "linux", "games", "sample"))
    os.makedirs(os.path.join(work, "bin"))
    cmake = os.path.join(work, "bin", "cmake")
    with open(cmake, "w") as f:
        f.write(STUB_CMAKE)
    for path in (setup, cmake):
        os.chmod(path, 0o755)
    return root


def environment(work, **more):
    env = dict(os.environ, PATH=os.path.join(work, "bin") + os.pathsep + os.environ["PATH"],
               XDG_DATA_HOME=os.path.join(work, "data"), PLAYER_STEAM_USER_ID=USER)
    env.pop("PLAYER_STEAM_INSTALL_DIR", None)
    env.update(more)
    return env


def saves(work):
    """The saved progress files under the script's install folders."""
    return sorted(glob.glob(os.path.join(work, "data", "zembrook-player", "installs", "*", "userdata", USER,
                                         "cloud", "progress.msgpack")))


def play_until_saved(root, env, saved, *data):
    """scripts/play -skip-splash -quickplay [DATA] until `saved`() names a
    saved progress file; then the window closed. The failures, the file and
    what the script printed."""
    what = data[0] if data else "the sample"
    output = os.path.join(os.path.dirname(root), "output.txt")
    with open(output, "wb") as out:
        process = subprocess.Popen([os.path.join(root, "scripts", "play"), "-skip-splash", "-quickplay", *data],
                                   env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    failures = []
    deadline = time.monotonic() + 60
    while saved() is None and process.poll() is None and time.monotonic() < deadline:
        time.sleep(0.2)
    path = saved()
    if path is None:
        failures.append("%s: no save" % what)
    try:
        if process.poll() is None:
            time.sleep(0.5)  # the save written whole
            window = window_capture.windows_of(process.pid)[-1]
            classes = window_capture.run("xprop", "-id", window, "WM_CLASS").strip()
            if classes != 'WM_CLASS(STRING) = "%s", "%s"' % (GAME_KEY, GAME_KEY):
                failures.append("%s: the window's class is not the game's key %r: %s" % (what, GAME_KEY, classes))
            window_capture.close_window_of(process.pid)
        process.wait(timeout=30)
    except (subprocess.TimeoutExpired, IndexError, RuntimeError):
        process.kill()
        process.wait()
        failures.append("%s: the window's close did not end the program" % what)
    text = open(output, errors="replace").read()
    if process.returncode != 0:
        failures.append("%s: status %s: %s" % (what, process.returncode, text))
    return failures, path, text


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    player, data = argv[1:]
    work = tempfile.mkdtemp(prefix="play-script-")
    root = tree(work, player, data)
    failures = []

    # The sample game (no data folder given), then a copy of it elsewhere
    # under the same folder name: a save each, in two install folders.
    sample = os.path.realpath(os.path.join(root, "build", "linux", "games", "sample"))
    other = os.path.join(work, "elsewhere", os.path.basename(sample))
    shutil.copytree(data, other)
    kept = []
    for given in ([], [other]):
        before = saves(work)
        got, path, output = play_until_saved(root, environment(work),
                                             lambda: next(iter(set(saves(work)) - set(before)), None), *given)
        failures += got
        if CMAKE_LINE in output or "fontconv" in output:
            failures.append("the script printed what the build printed: %s" % output)
        if path is not None:
            folder = path.split(os.sep + "userdata" + os.sep)[0]
            if not os.path.basename(folder).startswith(os.path.basename(sample) + "-"):
                failures.append("the install folder %s is not named after the data folder" % folder)
            if folder not in output:
                failures.append("the script did not say where the saves are: %s" % output)
            kept.append((path, open(path, "rb").read(), os.stat(path).st_mtime_ns))
    if len(kept) == 2:
        first, data_then, mtime = kept[0]
        if open(first, "rb").read() != data_then or os.stat(first).st_mtime_ns != mtime:
            failures.append("the second game's new game changed the first game's save %s" % first)
    log = os.path.join(root, "build", "linux", "play.log")
    if not os.path.exists(log) or CMAKE_LINE not in open(log).read():
        failures.append("build/linux/play.log does not keep what cmake printed")

    # An install folder given is taken as it is.
    install = os.path.join(work, "given-install")
    progress = os.path.join(install, "userdata", USER, "cloud", "progress.msgpack")
    count = len(saves(work))
    got, _, _ = play_until_saved(root, environment(work, PLAYER_STEAM_INSTALL_DIR=install),
                                 lambda: progress if os.path.exists(progress) else None)
    failures += got
    if len(saves(work)) != count:
        failures.append("with PLAYER_STEAM_INSTALL_DIR set the script made an install folder of its own")

    # A folder that is no game's, one without either of the two files: the
    # file named, the script's status not 0, no install folder made.
    for missing in ("project.msgpack", "assets.msgpack"):
        folder = os.path.join(work, "no-game-" + missing.split(".")[0])
        os.makedirs(folder)
        for name in {"project.msgpack", "assets.msgpack"} - {missing}:
            shutil.copy(os.path.join(data, name), folder)
        installs = os.path.join(work, "data", "zembrook-player", "installs")
        before = sorted(os.listdir(installs)) if os.path.isdir(installs) else []
        run = subprocess.run([os.path.join(root, "scripts", "play"), "-skip-splash", folder], env=environment(work),
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        printed = run.stdout.decode(errors="replace") + run.stderr.decode(errors="replace")
        after = sorted(os.listdir(installs)) if os.path.isdir(installs) else []
        if run.returncode == 0 or "no game's data folder" not in printed or missing not in printed:
            failures.append("a folder without %s: status %d, printed %r" % (missing, run.returncode, printed))
        if after != before:
            failures.append("a folder without %s left install folders %s" % (missing, sorted(set(after) - set(before))))

    # A failing build: its lines printed, the script's status not 0, the
    # program not started.
    run = subprocess.run([os.path.join(root, "scripts", "play")], env=environment(work, STUB_CMAKE_STATUS="1"),
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    printed = run.stdout.decode(errors="replace") + run.stderr.decode(errors="replace")
    if run.returncode == 0 or CMAKE_LINE not in printed or "fontconv" not in printed:
        failures.append("a failing build: status %d, printed %r" % (run.returncode, printed))

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
        print("ok: two data folders, two saves in %s" % os.path.join(work, "data"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
