#!/usr/bin/python3
"""The sample game's music through the player as shipped into the system's
sound server: the player runs at its own pace under the test's X display
while parec records the PulseAudio sink's monitor. The title plays the
square's music (the room's own, started as the play_bgm command starts
music): a stretch of the title must be sound, its RMS above a floor; the
title's Quit, typed with xdotool, ends the run with status 0, after which
the sink carries silence again. A second run over stored settings with
the music volume at 0 (written with python3-msgpack) keeps its title
silent.

  music_output_test.py [--wine] PLAYER DATA ARTIFACTS

PLAYER is the player (player.exe, run under Wine, with --wine), DATA the
sample game's folder, ARTIFACTS where the recording is kept when the test
fails. The window is given the keyboard as soon as it shows, long before
the first key: Wine drops the keys that come before it has taken the focus.

Exits 77 (skipped) when no PulseAudio server is reachable (PULSE_SERVER
unset, or pactl cannot reach it) or parec is missing. Needs DISPLAY (a
private Xvfb), xdotool, python3-msgpack.
"""

import array
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import msgpack

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import title_capture_test  # noqa: E402
import window_capture  # noqa: E402

RATE, CHANNELS, SAMPLE = 48000, 2, 2  # what parec records: 48 kHz stereo, 16-bit
SECOND = RATE * CHANNELS * SAMPLE
# The sound's RMS, in parts of full scale: the square's music at its master
# volume (60) is above the floor; silence is below the quiet bound (the
# null sink's monitor gives zeros when nothing plays).
SOUND_FLOOR = 0.01
QUIET = 0.0005
STRETCH = 2.0  # seconds of each measured stretch
# Seconds for the first frame of the title and its fade in, with room for
# a slow machine; for the end of a sound to reach the recording (the
# output's buffer); for the program to end once stopped by a signal.
TITLE_SETTLES = 2.5
OUTPUT_SETTLES = 1.0
END_LIMIT = 60
# The title's Quit, its last entry: down past it (the focus stays on the
# last entry), then action, which is typed again should the run not end
# within QUIT_SETTLES seconds (a busy machine may drop a press). Each key
# is held, then let go, for KEY_HELD seconds.
TO_QUIT = ["Down"] * 6
QUIT_TRIES, QUIT_SETTLES = 3, 10
KEY_HELD = "0.5"
# The stored settings of the second run: the music volume at 0 (a mute of
# 100), the rest as a new install has them.
MUTED = {"bgmMute": 100, "seMute": 0, "vibrationDisabled": False, "gamepadStyle": "", "fullscreen": False}


def reachable():
    """Whether a PulseAudio server answers and parec is there."""
    if not os.environ.get("PULSE_SERVER") or shutil.which("parec") is None:
        return False
    return subprocess.run(["pactl", "info"], capture_output=True).returncode == 0


class Recording:
    """parec's record of the default sink's monitor into a file."""

    def __init__(self, path):
        sink = window_capture.run("pactl", "get-default-sink").strip()
        self.path = path
        self.file = open(path, "wb")
        # A short latency: what is recorded reaches the file at once.
        self.process = subprocess.Popen(["parec", "--raw", "--format=s16le", "--rate=%d" % RATE,
                                         "--channels=%d" % CHANNELS, "--latency-msec=50", "-d", sink + ".monitor"],
                                        stdout=self.file)
        # Recording once the monitor's first samples (silence) arrive.
        deadline = time.monotonic() + 10
        while self.size() < SECOND // 10 and time.monotonic() < deadline:
            time.sleep(0.05)

    def size(self):
        return os.stat(self.path).st_size

    def stretch(self, seconds):
        """Where a stretch of `seconds` from now begins and ends in the
        recording, once it is recorded."""
        start = self.size()
        time.sleep(seconds)
        return start - start % (CHANNELS * SAMPLE), self.size()

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.file.close()


def rms(path, start, end):
    """The RMS of the samples between the two byte offsets, in parts of full
    scale; None for an empty stretch."""
    with open(path, "rb") as f:
        f.seek(start)
        samples = array.array("h", f.read(end - start))
    if sys.byteorder != "little":
        samples.byteswap()
    if not samples:
        return None
    return math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768


def check(name, level, sound):
    """The failures of a stretch's level: sound above the floor, or
    silence below the quiet bound."""
    if level is None:
        return ["%s: nothing was recorded" % name]
    if sound and level < SOUND_FLOOR:
        return ["%s: RMS %.5f, below the sound's floor %.3f" % (name, level, SOUND_FLOOR)]
    if not sound and level > QUIET:
        return ["%s: RMS %.5f, above the silence's bound %.4f" % (name, level, QUIET)]
    print("%s: RMS %.5f" % (name, level))
    return []


def press(keys):
    # Given the keyboard again should another window have taken it; Wine
    # takes it a while after the X server has moved it.
    window = window_capture.focus_window(title_capture_test.TITLE)
    time.sleep(float(KEY_HELD))
    window_capture.press_keys(window, keys, KEY_HELD)


def stretch_level(recording, name, sound):
    return check(name, rms(recording.path, *recording.stretch(STRETCH)), sound)


def play(command, env, output, recording, title_sound, quit_by_keys):
    """A run up to the title and a stretch of its sound (`title_sound`:
    music, else silence), then its end: by the title's Quit, after which
    the sink must be silent, or stopped by a signal. The failures."""
    failures = []
    program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output, stderr=output, env=env)
    try:
        window_capture.focus_window(title_capture_test.TITLE)
        time.sleep(TITLE_SETTLES)
        failures += stretch_level(recording, "the title" + (" with its music" if title_sound else
                                                            " at music volume 0"), title_sound)
        if not quit_by_keys:
            program.terminate()
            program.wait(timeout=END_LIMIT)
            return failures
        press(TO_QUIT)
        status = None
        for _ in range(QUIT_TRIES):
            press(["Return"])
            try:
                status = program.wait(timeout=QUIT_SETTLES)
                break
            except subprocess.TimeoutExpired:
                pass
        if status != 0:
            failures.append("the run ended with status %s after the title's Quit" % status)
        time.sleep(OUTPUT_SETTLES)
        failures += stretch_level(recording, "after the title's Quit", False)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    return failures


def mute(install):
    """Stores the settings with the music volume 0 beside the game's log,
    in the Steam stand-in's user folder; the failures."""
    for root, _, files in os.walk(install):
        if "game.log" in files:
            with open(os.path.join(root, "settings.msgpack"), "wb") as f:
                f.write(msgpack.packb(MUTED))
            return []
    return ["the first run left no game.log, beside which the settings go"]


def main(argv):
    args = argv[1:]
    wine = "--wine" in args
    args = [a for a in args if not a.startswith("--")]
    if len(args) != 3 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    if not reachable():
        print("music_output: no PulseAudio server is reachable; skipped")
        return 77
    player, data, artifacts = args
    install = tempfile.mkdtemp(prefix="music-output-")
    command, env = window_capture.program_command(player, ["-skip-splash"], data, install, wine)
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    recording = Recording(os.path.join(install, "monitor.raw"))
    try:
        with open(os.path.join(install, "output.txt"), "wb") as output:
            failures = play(command, env, output, recording, True, True)
            failures = failures or mute(install)
            if not failures:
                failures += play(command, env, output, recording, False, False)
    finally:
        recording.stop()
    if failures:
        os.makedirs(artifacts, exist_ok=True)
        shutil.copyfile(recording.path, os.path.join(artifacts, "monitor.raw"))
    window_capture.report(failures, os.path.join(install, "output.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
