#!/usr/bin/python3
"""The sample game's music through the player as shipped into the system's
sound server: the player runs at its own pace under the test's X display
while parec records the PulseAudio sink's monitor. The title plays the
square's music (the room's own, started as the play_bgm command starts
music): a stretch of the title must be sound, its RMS above a floor. With
keys typed by xdotool the title's settings overlay then turns the music
volume down to nothing (the stretch that follows must be silence), and up
again (sound), and the title's Quit ends the run with status 0, after
which the sink carries silence again.

  music_output_test.py [--wine] PLAYER DATA ARTIFACTS

PLAYER is the player (player.exe, run under Wine, with --wine), DATA the
sample game's folder, ARTIFACTS where the recording is kept when the test
fails. Under Wine the keys, typed at the program's own pace, may miss the
window: there only the title's music and the silence after the program is
stopped are checked.

Exits 77 (skipped) when no PulseAudio server is reachable (PULSE_SERVER
unset, or pactl cannot reach it) or parec is missing. Needs DISPLAY (a
private Xvfb), xdotool and python3.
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
# a slow machine; for a volume change to reach the output (the output's
# buffer); for the program to start and to end after its Quit.
TITLE_SETTLES = 2.5
OUTPUT_SETTLES = 1.0
START_LIMIT = 60
END_LIMIT = 60
# The title's keys: from New Game (no saved progress) down to Settings and
# into its overlay, whose focus starts on the language; down to the music
# volume, then its ten steps down to 0, and up again; cancel closes the
# overlay; then down from Settings to Quit. The volume stops at 0 and at
# 100: two presses more each way leave it there should a busy machine
# drop a press.
OPEN_SETTINGS = ["Down", "Down", "Return", "Down"]
VOLUME_STEPS = 12
CLOSE_AND_QUIT = ["x", "Down", "Return"]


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
    window_capture.focus_window(title_capture_test.TITLE)
    for key in keys:
        window_capture.run("xdotool", "keydown", key, "sleep", title_capture_test.KEY_HELD, "keyup", key, "sleep",
                           title_capture_test.KEY_HELD)


def play(command, env, output, recording, wine):
    """The run and its stretches; the failures."""
    failures = []
    program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output, stderr=output, env=env)
    try:
        window_capture.run("xdotool", "search", "--sync", "--onlyvisible", "--name",
                           "^%s$" % title_capture_test.TITLE)
        time.sleep(TITLE_SETTLES)
        failures += check("the title's music", rms(recording.path, *recording.stretch(STRETCH)), True)
        if not wine:
            press(OPEN_SETTINGS + ["Left"] * VOLUME_STEPS)
            time.sleep(OUTPUT_SETTLES)
            failures += check("the music at volume 0", rms(recording.path, *recording.stretch(STRETCH)), False)
            press(["Right"] * VOLUME_STEPS)
            time.sleep(OUTPUT_SETTLES)
            failures += check("the music at full volume again", rms(recording.path, *recording.stretch(STRETCH)),
                              True)
            press(CLOSE_AND_QUIT)
        else:
            program.terminate()
        try:
            status = program.wait(timeout=END_LIMIT)
        except subprocess.TimeoutExpired:
            status = None
        if not wine and status != 0:
            failures.append("the run ended with status %s" % status)
        time.sleep(OUTPUT_SETTLES)
        failures += check("after the program's end", rms(recording.path, *recording.stretch(STRETCH)), False)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    return failures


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
            failures = play(command, env, output, recording, wine)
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
