#!/usr/bin/python3
"""The real program under Xvfb reaches a first scene through the real scene
manager and switches to a second one with a fade; xwd captures of the window
at chosen frames show the fade's steps. Over the second scene the settings
overlay opens: keys lower the music volume by one step and close it, which
saves the settings with only that change (settings.msgpack, read with
python3-msgpack); then the quit overlay, whose Yes, chosen by keys, ends
the run with status 0.

  scenes_capture_test.py [--wine] [--write-references] PROBE DATA REFERENCES

PROBE is scenes_probe (scenes_probe.cpp; scenes_probe.exe, run under Wine,
with --wine), DATA the sample game's folder, REFERENCES the folder of the
reference pictures: <capture>.png, made once with --write-references and
checked by eye. Each capture is compared with its reference picture and, in
the middle of each stripe, with the shade the fade's alpha gives: a colour c
under black of 8-bit alpha a shows c * (255 - a) / 255.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo, python3-pil and
python3-msgpack.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import window_capture  # noqa: E402

import msgpack  # noqa: E402

WIDTH, HEIGHT = 1280, 720  # the window the program opens
TITLE = "Lantern Path"     # the sample game's name, the window's title

FIRST = ((200, 40, 40), (40, 200, 40))
SECOND = ((40, 40, 200), (230, 230, 60))
# Each capture: the stripes drawn and the fade's 8-bit alpha, 255 x alpha
# truncated.
EXPECTED = {
    "first": (FIRST, 0),
    "fade-out-10": (FIRST, 255 * 10 // 30),
    "black": (FIRST, 255),
    "fade-in-15": (SECOND, 255 * 15 // 30),
    "settings": None,
    "quit": None,
}
# The keys pressed once a capture has been taken. A list focuses its
# default item at the first direction key after pointer input (Wine reports
# the pointer when its window takes the keyboard), else moves: so Up first,
# which in either case leaves the first item focused in the settings
# overlay, and twice in the quit overlay, whose default is No. Then down to
# the music volume, one step left and cancel; and Yes.
KEYS_AFTER = {
    "settings": ["Up", "Down", "Left", "x"],
    "quit": ["Up", "Up", "Return"],
}
# The settings saved once the overlay has closed: the music volume 90, the
# rest as it was.
SAVED_SETTINGS = {"bgmMute": 10, "seMute": 0, "vibrationDisabled": False, "gamepadStyle": "", "fullscreen": False}


def check_shades(name, picture):
    """The middle of each stripe against the shade its fade gives."""
    if EXPECTED[name] is None:
        return []
    (left, right), alpha = EXPECTED[name]
    failures = []
    for colour, x in ((left, WIDTH // 4), (right, 3 * WIDTH // 4)):
        want = tuple(c * (255 - alpha) // 255 for c in colour)
        got = picture.getpixel((x, HEIGHT // 2))
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            failures.append("%s: at (%d, %d) %s, expected %s (alpha %d/255)" % (name, x, HEIGHT // 2, got, want,
                                                                                alpha))
    return failures


def check_saved_settings(install):
    """The settings file the overlay saved, against SAVED_SETTINGS."""
    for root, _, files in os.walk(install):
        if "settings.msgpack" in files:
            with open(os.path.join(root, "settings.msgpack"), "rb") as f:
                saved = msgpack.unpackb(f.read(), raw=False)
            if saved != SAVED_SETTINGS:
                return ["settings.msgpack: %s, expected %s" % (saved, SAVED_SETTINGS)]
            return []
    return ["no settings.msgpack was saved"]


def check_reference(name, picture, references):
    # The stripes' border may be sampled differently by another driver.
    return window_capture.compare_with_reference(picture, os.path.join(references, name + ".png"), name, 4, 1 / 200)


def main(argv):
    args = argv[1:]
    wine = "--wine" in args
    write = "--write-references" in args
    args = [a for a in args if not a.startswith("--")]
    if len(args) != 3 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    probe, data, references = args
    install = tempfile.mkdtemp(prefix="scenes-capture-")
    env = dict(os.environ, PLAYER_STEAM_USER_ID="42")
    command = [probe, "-skip-splash", data]
    if wine:
        env["PLAYER_STEAM_INSTALL_DIR"] = window_capture.windows_path(install)
        command = ["wine", probe, "-skip-splash", window_capture.windows_path(data)]
        env.setdefault("WINEDEBUG", "-all")
    else:
        env["PLAYER_STEAM_INSTALL_DIR"] = install

    def each(name, picture):
        # While the program is held (its windows stand still), from the
        # first capture on: long before the first key.
        window_capture.focus_window(TITLE)
        failures = []
        if write:
            os.makedirs(references, exist_ok=True)
            picture.save(os.path.join(references, name + ".png"))
        else:
            failures += check_reference(name, picture, references)
        return failures + check_shades(name, picture)

    def after(name):
        window_capture.press_keys(window_capture.visible_windows(TITLE)[-1], KEYS_AFTER.get(name, []))

    seen, failures, status = window_capture.run_captures(command, env, os.path.join(install, "stderr.txt"), TITLE,
                                                         WIDTH, HEIGHT, each, after)
    if status != 0:
        failures.append("the program ended with status %d" % status)
    failures += check_saved_settings(install)
    if seen != list(EXPECTED):
        failures.append("captures asked for: %s, expected %s" % (seen, list(EXPECTED)))
    for failure in failures:
        print(failure)
    if failures:
        with open(os.path.join(install, "stderr.txt"), "rb") as f:
            sys.stdout.write(f.read().decode(errors="replace"))
        for root, _, files in os.walk(install):
            if "game.log" in files:
                with open(os.path.join(root, "game.log"), "rb") as f:
                    sys.stdout.write(f.read().decode(errors="replace"))
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
