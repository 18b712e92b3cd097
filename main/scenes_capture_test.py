#!/usr/bin/python3
"""The real program under Xvfb reaches a first scene through the real scene
manager and switches to a second one with a fade; xwd captures of the window
at chosen frames show the fade's steps.

  scenes_capture_test.py [--wine] [--write-references] PROBE DATA REFERENCES

PROBE is scenes_probe (scenes_probe.cpp; scenes_probe.exe, run under Wine,
with --wine), DATA the sample game's folder, REFERENCES the folder of the
reference pictures: <capture>.png, made once with --write-references and
checked by eye. Each capture is compared with its reference picture and, in
the middle of each stripe, with the shade the fade's alpha gives: a colour c
under black of 8-bit alpha a shows c * (255 - a) / 255.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo and python3-pil.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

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
}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def window_area():
    """The game window's content on the screen: x, y, width, height."""
    ids = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % TITLE).split()
    for window in reversed(ids):
        info = run("xwininfo", "-id", window)
        fields = {}
        for line in info.splitlines():
            if ":" in line:
                key, value = line.strip().split(":", 1)
                fields[key] = value.strip()
        width, height = int(fields["Width"]), int(fields["Height"])
        if width >= WIDTH and height >= HEIGHT:
            x, y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
            # A frame drawn around the content (Wine's) sits above and around it.
            return x + (width - WIDTH) // 2, y + height - HEIGHT - (width - WIDTH) // 2, WIDTH, HEIGHT
    raise RuntimeError("no window of %dx%d named %r among %s" % (WIDTH, HEIGHT, TITLE, ids))


def capture():
    """The whole screen as xwd gives it, as an RGB picture."""
    data = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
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


def check_shades(name, picture):
    """The middle of each stripe against the shade its fade gives."""
    (left, right), alpha = EXPECTED[name]
    failures = []
    for colour, x in ((left, WIDTH // 4), (right, 3 * WIDTH // 4)):
        want = tuple(c * (255 - alpha) // 255 for c in colour)
        got = picture.getpixel((x, HEIGHT // 2))
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            failures.append("%s: at (%d, %d) %s, expected %s (alpha %d/255)" % (name, x, HEIGHT // 2, got, want,
                                                                                alpha))
    return failures


def check_reference(name, picture, references):
    reference = Image.open(os.path.join(references, name + ".png")).convert("RGB")
    if reference.size != picture.size:
        return ["%s: %s, the reference %s" % (name, picture.size, reference.size)]
    got, want = picture.tobytes(), reference.tobytes()
    off = sum(1 for i in range(0, len(got), 3) if max(abs(got[i + c] - want[i + c]) for c in range(3)) > 4)
    # The stripes' border may be sampled differently by another driver.
    if off > WIDTH * HEIGHT // 200:
        return ["%s: %d pixels differ from the reference by more than 4" % (name, off)]
    return []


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
        to_windows = lambda path: run("winepath", "-w", path).strip()
        env["PLAYER_STEAM_INSTALL_DIR"] = to_windows(install)
        command = ["wine", probe, "-skip-splash", to_windows(data)]
        env.setdefault("WINEDEBUG", "-all")
    else:
        env["PLAYER_STEAM_INSTALL_DIR"] = install
    failures = []
    seen = []
    errors = open(os.path.join(install, "stderr.txt"), "wb")
    program = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors, env=env)
    try:
        for line in program.stdout:
            line = line.decode().strip()
            if not line.startswith("capture "):
                continue
            name = line.split(" ", 1)[1]
            seen.append(name)
            x, y, w, h = window_area()
            picture = capture().crop((x, y, x + w, y + h))
            if write:
                os.makedirs(references, exist_ok=True)
                picture.save(os.path.join(references, name + ".png"))
            else:
                failures += check_reference(name, picture, references)
            failures += check_shades(name, picture)
            program.stdin.write(b"go\n")
            program.stdin.flush()
        status = program.wait(timeout=60)
    finally:
        if program.poll() is None:
            program.kill()
        errors.close()
    if status != 0:
        failures.append("the program ended with status %d" % status)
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
