"""Captures of a program's window under the test's X display, for the tests
that compare what a real program shows with reference pictures made once
and checked by eye (scenes_capture_test.py, map_capture_test.py):

  sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
  import window_capture
  x, y, w, h = window_capture.window_area("Lantern Path", 1280, 720)
  picture = window_capture.capture().crop((x, y, x + w, y + h))
  failures = window_capture.compare_with_reference(picture, "testdata/first.png", "first", 4, 1 / 200)

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo and python3-pil.
"""

import ctypes
import os
import subprocess
import sys
import time

from PIL import Image


# The most a tool may take: "xdotool search --sync" waits for a window of
# the name, which a program that named its window otherwise never opens.
TOOL_SECONDS = 120


def command_line(argv, usage, count):
    """A test's command line: its `count` paths and the set of its --flags;
    None, the usage printed, for another number of paths or without
    DISPLAY."""
    paths = [a for a in argv[1:] if not a.startswith("--")]
    if len(paths) != count or not os.environ.get("DISPLAY"):
        print(usage)
        return None
    return paths, {a for a in argv[1:] if a.startswith("--")}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=TOOL_SECONDS).stdout


def visible_windows(title):
    """The ids of the visible windows named `title`, waiting until there is
    one (see search_windows)."""
    return search_windows("the window %r" % title, "--name", "^%s$" % title)


def windows_of(pid):
    """The ids of the visible windows of the process `pid`, waiting until
    there is one (see search_windows)."""
    return search_windows("the windows of process %d" % pid, "--pid", str(pid))


def search_windows(what, *criteria):
    """The ids of the visible windows that xdotool's search `criteria` find,
    waiting until there is one. The search stops with status 1 at an X
    error (BadWindow) when a window it looks at goes away meanwhile, as
    Wine's own windows do while a program starts or ends under it: such a
    search is made again until TOOL_SECONDS have passed, and then fails with
    the count of tries and every different error."""
    deadline = time.monotonic() + TOOL_SECONDS
    errors = []
    while True:
        done = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible"] + list(criteria),
                              capture_output=True, text=True, timeout=max(deadline - time.monotonic(), 1))
        if done.returncode == 0:
            return done.stdout.split()
        errors.append("status %d: %s" % (done.returncode, " ".join(done.stderr.split())))
        if "X Error" not in done.stderr or time.monotonic() >= deadline:
            raise RuntimeError("xdotool search for %s failed in %d tries: %s" %
                               (what, len(errors), "; ".join(sorted(set(errors)))))


def search_now(*criteria):
    """The ids of the visible windows that xdotool's search `criteria`
    finds now, without waiting for one; none when it finds none or fails."""
    done = subprocess.run(["xdotool", "search", "--onlyvisible"] + list(criteria), capture_output=True, text=True,
                          timeout=TOOL_SECONDS)
    return done.stdout.split() if done.returncode == 0 else []


def window_area(title, width, height):
    """The content of the visible window named `title` of at least width x
    height on the screen: x, y, width, height."""
    ids = visible_windows(title)
    for window in reversed(ids):
        info = run("xwininfo", "-id", window)
        fields = {}
        for line in info.splitlines():
            if ":" in line:
                key, value = line.strip().split(":", 1)
                fields[key] = value.strip()
        w, h = int(fields["Width"]), int(fields["Height"])
        if w >= width and h >= height:
            x, y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
            # A frame drawn around the content (Wine's) sits above and around it.
            return x + (w - width) // 2, y + h - height - (w - width) // 2, width, height
    raise RuntimeError("no window of %dx%d named %r among %s" % (width, height, title, ids))


def capture():
    """The whole screen as xwd gives it, as an RGB picture. xwd is tried
    again, twice at most: on a busy machine it once failed (status 1) where
    the next capture worked; what it says is kept for the error."""
    for attempt in range(3):
        run = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
        if run.returncode == 0:
            break
        time.sleep(0.2)
    else:
        said = run.stderr.decode(errors="replace").strip()
        raise RuntimeError("xwd -root failed with status %d: %s" % (run.returncode, said))
    data = run.stdout
    be32 = lambda i: int.from_bytes(data[4 * i:4 * i + 4], "big")
    header, width, height = be32(0), be32(4), be32(5)
    byte_order, bits_per_pixel, bytes_per_line = be32(7), be32(11), be32(12)
    masks = (be32(14), be32(15), be32(16))
    colours = be32(19)
    if bits_per_pixel not in (24, 32) or masks != (0xff0000, 0xff00, 0xff):
        raise RuntimeError("xwd: %d bits a pixel, masks %s; 8-bit RGB expected" % (bits_per_pixel, masks))
    # A pixel is the word 0x00RRGGBB (or 0xRRGGBB) in the picture's byte order.
    modes = {(24, 0): "BGR", (24, 1): "RGB", (32, 0): "BGRX", (32, 1): "XRGB"}
    mode = modes[(bits_per_pixel, min(byte_order, 1))]
    start = header + 12 * colours
    return Image.frombuffer("RGB", (width, height), data[start:start + bytes_per_line * height], "raw", mode,
                            bytes_per_line, 1)


def compare_with_reference(picture, path, name, tolerance, share):
    """The failures of `picture` against the reference picture at `path`:
    none when at most `share` of its pixels differ from it by more than
    `tolerance` in a channel."""
    reference = Image.open(path).convert("RGB")
    if reference.size != picture.size:
        return ["%s: %s, the reference %s" % (name, picture.size, reference.size)]
    got, want = picture.tobytes(), reference.tobytes()
    off = sum(1 for i in range(0, len(got), 3) if max(abs(got[i + c] - want[i + c]) for c in range(3)) > tolerance)
    if off > picture.size[0] * picture.size[1] * share:
        return ["%s: %d pixels differ from the reference by more than %d" % (name, off, tolerance)]
    return []



class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(title):
    """Asks the visible window named `title` to close as a window manager
    does when its close button is pressed (the test's X server has none):
    the client message WM_PROTOCOLS with WM_DELETE_WINDOW, through Xlib."""
    close_window_id(int(visible_windows(title)[-1]))


def close_window_of(pid):
    """The same for the visible window of the process `pid`, whatever its
    title (before a game has loaded it has none)."""
    close_window_id(int(windows_of(pid)[-1]))


def close_window_id(window):
    """Sends the close request of close_window to the X window `window`."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("close_window: cannot open the display %r" % os.environ.get("DISPLAY"))
    event = _Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XCloseDisplay(display)  # sends it


def focus_window(title):
    """Gives the keyboard to the visible window named `title`. Wine takes
    the focus a while after the X server has moved it, and drops the keys
    that come before: focus the window well before the first key."""
    window = visible_windows(title)[-1]
    run("xdotool", "windowfocus", "--sync", window)
    return window


def viewable(window):
    """Whether the X window `window` still exists and is shown."""
    done = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, timeout=TOOL_SECONDS)
    return done.returncode == 0 and "IsViewable" in done.stdout


def keyboard_window():
    """The X window that has the keyboard, or "none": xdotool fails while
    the focus is on no window (as it is for a moment after the focused
    window goes away)."""
    done = subprocess.run(["xdotool", "getwindowfocus", "-f"], capture_output=True, text=True, timeout=TOOL_SECONDS)
    return done.stdout.strip() if done.returncode == 0 else "none"


def send_to_window(window, *command):
    """Runs the xdotool `command` (keys, typically) on the X window
    `window`: the window is given the keyboard first, and after the command
    it must still have it, or its events may have gone to a window that
    took the keyboard meanwhile; then both are made again. A window that is
    gone after the command (its keys quit the program) took them. Raises
    RuntimeError when the window never keeps the keyboard."""
    focused = []
    for _ in range(3):
        run("xdotool", "windowfocus", "--sync", window)
        run("xdotool", *command)
        focused.append(keyboard_window())
        if focused[-1] == window or not viewable(window):
            return
    raise RuntimeError("xdotool %s: the window %s lost the keyboard to %s each time" %
                       (" ".join(command), window, ", ".join(focused)))


def press_keys(window, keys, held="0.3"):
    """Presses the keys (xdotool's key names) one after another on the X
    window `window`, each held and then let go for `held` seconds: the
    program reads the keys' state once a frame, and a frame of a program
    that has just been let go on (its first frames catch up on the ticks) or
    that runs under Wine on a busy machine takes long."""
    for key in keys:
        send_to_window(window, "keydown", key, "sleep", held, "keyup", key, "sleep", held)


def run_captures(command, env, stderr_path, title, width, height, each, after=None):
    """Runs the probe `command`, its standard error into `stderr_path`. At
    each line "capture <name>" that it prints, captures its window (named
    `title`, width x height) and hands the name and the picture to `each`,
    which returns a list of failures; then writes "go" to the program and
    calls `after` with the name, when given. The names asked for, the
    failures and the program's exit status."""
    seen, failures = [], []
    with open(stderr_path, "wb") as errors:
        program = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors, env=env)
        try:
            for line in program.stdout:
                line = line.decode().strip()
                if not line.startswith("capture "):
                    continue
                name = line.split(" ", 1)[1]
                seen.append(name)
                x, y, w, h = window_area(title, width, height)
                failures += each(name, capture().crop((x, y, x + w, y + h)))
                program.stdin.write(b"go\n")
                program.stdin.flush()
                if after:
                    after(name)
            status = program.wait(timeout=60)
        finally:
            if program.poll() is None:
                program.kill()
    return seen, failures, status


def program_command(program, flags, data, install, wine):
    """The command line and the environment of a run of the player (or a
    probe of it) over the data folder, with the Steam stand-in's user 42
    installed in `install`; under Wine with `wine`."""
    env = dict(os.environ, PLAYER_STEAM_USER_ID="42")
    if not wine:
        env["PLAYER_STEAM_INSTALL_DIR"] = install
        return [program] + list(flags) + [data], env
    env["PLAYER_STEAM_INSTALL_DIR"] = windows_path(install)
    env.setdefault("WINEDEBUG", "-all")
    return ["wine", program] + list(flags) + [windows_path(data)], env


# What a Windows path cannot carry: Wine's own mapping (winepath) turns
# these into characters of its private range, which no test needs.
_NOT_IN_WINDOWS_PATHS = set('\\:*?"<>|')


def windows_path(path):
    """The path a program under Wine reaches `path` by, made without a Wine
    process: a prefix's drive Z: maps the whole file system, so it is "Z:"
    and the absolute path with backslashes (what winepath -w gives for a
    path outside the prefix's drive C:, wine_path_test.py checks). A Wine
    helper started for it failed now and then on a busy machine, and with
    it the test."""
    absolute = os.path.abspath(path)
    refused = sorted(set(absolute) & _NOT_IN_WINDOWS_PATHS)
    if refused:
        raise ValueError("windows_path: %r holds %s, which a Windows path cannot" % (absolute, "".join(refused)))
    return "Z:" + absolute.replace("/", "\\")


def reference_checker(references, artifacts, write, tolerance, share):
    """What each capture goes through: kept in `artifacts` as <name>.png,
    then written as the reference (`write`) or compared with it (see
    compare_with_reference); the failures."""
    os.makedirs(artifacts, exist_ok=True)

    def each(name, picture):
        picture.save(os.path.join(artifacts, name + ".png"))
        if write:
            os.makedirs(references, exist_ok=True)
            picture.save(os.path.join(references, name + ".png"))
            return []
        return compare_with_reference(picture, os.path.join(references, name + ".png"), name, tolerance, share)

    return each


def report(failures, output, install):
    """Prints the failures and, when there are any, the program's output
    (the file `output`) and the game.log found under `install`."""
    for failure in failures:
        print(failure)
    if not failures:
        return
    with open(output, "rb") as f:
        sys.stdout.write(f.read().decode(errors="replace"))
    for root, _, files in os.walk(install):
        if "game.log" in files:
            with open(os.path.join(root, "game.log"), "rb") as f:
                sys.stdout.write(f.read().decode(errors="replace"))
