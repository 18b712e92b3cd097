#!/usr/bin/python3
"""Measures the shipped program over a game, under the X display of
DISPLAY: the seconds from its start to the first frame of its first scene
(play_probe, which says when that frame is on the screen) and its resident
memory after 5 seconds of quick play (the player). Prints each run, the
medians and the load average of the machine meanwhile.

  startup_measure.py [--runs N] PROBE PLAYER DATA

PROBE is play_probe, PLAYER the player, DATA the game's folder (the sample
game: build/linux/games/sample).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PLAY_SECONDS = 5


def environment(install):
    return dict(os.environ, PLAYER_STEAM_USER_ID="42", PLAYER_STEAM_INSTALL_DIR=install)


def first_frame(probe, data):
    """Seconds from the start of play_probe to the first frame of the first
    scene."""
    install = tempfile.mkdtemp(prefix="startup-")
    start = time.monotonic()
    process = subprocess.Popen([probe, "-skip-splash", data], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=environment(install))
    try:
        for line in process.stdout:
            words = line.decode().split()
            if words[:1] != ["held"]:
                continue
            if words[2] == "1":
                return time.monotonic() - start
            process.stdin.write(b"run 1\n")
            process.stdin.flush()
        raise RuntimeError("play_probe ended before its first scene")
    finally:
        process.stdin.close()
        process.wait()
        shutil.rmtree(install, ignore_errors=True)


def resident_after_play(player, data):
    """The player's resident memory in MB after PLAY_SECONDS of quick play
    (counted from its first save, at the start of play): all of it, and
    its anonymous part (what is not mapped from files such as the GL
    driver's libraries)."""
    install = tempfile.mkdtemp(prefix="startup-")
    process = subprocess.Popen([player, "-skip-splash", "-quickplay", data], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=environment(install))
    try:
        deadline = time.monotonic() + 60
        while not any("progress.msgpack" in files for _, _, files in os.walk(install)):
            if time.monotonic() > deadline or process.poll() is not None:
                raise RuntimeError("the player did not reach play")
            time.sleep(0.05)
        time.sleep(PLAY_SECONDS)
        with open("/proc/%d/smaps_rollup" % process.pid) as f:
            fields = {line.split(":")[0]: int(line.split()[1]) for line in f if line.endswith("kB\n")}
        return fields["Rss"] / 1024, fields["Anonymous"] / 1024
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(install, ignore_errors=True)


def main(argv):
    args = argv[1:]
    runs = 3
    if args[:1] == ["--runs"]:
        runs, args = int(args[1]), args[2:]
    if len(args) != 3 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    probe, player, data = args
    loads = [os.getloadavg()[0]]
    frames, memory, anonymous = [], [], []
    for _ in range(runs):
        frames.append(first_frame(probe, data))
        rss, anon = resident_after_play(player, data)
        memory.append(rss)
        anonymous.append(anon)
        loads.append(os.getloadavg()[0])
        print("first frame %.3f s, resident after %d s of play %.1f MB (anonymous %.1f MB)" %
              (frames[-1], PLAY_SECONDS, rss, anon))
    print("median: first frame %.3f s, resident %.1f MB, anonymous %.1f MB (load average %.1f to %.1f)" %
          (statistics.median(frames), statistics.median(memory), statistics.median(anonymous), min(loads),
           max(loads)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
