#!/usr/bin/python3
"""Measures the running sample game through play_probe under the X display
of DISPLAY, played as playthrough_capture_test.py plays it: the game
thread's processor time per frame and the process's resident memory over
10 s of the garden in the rain and 10 s of the shrine at night (snow, the
custom shader). Prints each run, the medians and the load average.

  play_measure.py [--runs N] PROBE DATA

PROBE is play_probe, DATA the sample game's folder (build/linux/games/sample).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import playthrough_capture_test as playthrough
import play_capture_test
import window_capture

MEASURED_TICKS = 600
# Where the measures are taken: after these steps of the play-through.
PLACES = {"garden": "garden", "shrine": "shrine"}


def resident_mb(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        fields = {line.split(":")[0]: int(line.split()[1]) for line in f if line.endswith("kB\n")}
    return fields["Rss"] / 1024, fields["Anonymous"] / 1024


def one_run(probe_path, data):
    install = tempfile.mkdtemp(prefix="play-measure-")
    command, env = window_capture.program_command(probe_path, ["-skip-splash"], data, install, False)
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    measures = {}
    with open(os.devnull, "wb") as errors:
        probe = play_capture_test.Probe(command, env, errors)
        try:
            probe.first_scene()
            for typed, capture, _ in playthrough.TO_THE_GARDEN_SAVE + playthrough.TO_THE_CREDITS:
                key, hold, after = typed
                if key:
                    probe.key(key, hold)
                probe.run(after)
                if capture in PLACES:
                    frames, cpu = probe.frames, probe.cpu
                    probe.run(MEASURED_TICKS)
                    frames2, cpu2 = probe.frames, probe.cpu
                    rss, anonymous = resident_mb(probe.process.pid)
                    measures[PLACES[capture]] = (1000 * (cpu2 - cpu) / max(frames2 - frames, 1), rss, anonymous)
                    if len(measures) == len(PLACES):
                        break
        finally:
            probe.process.kill()
            probe.process.wait()
            shutil.rmtree(install, ignore_errors=True)
    return measures


def main(argv):
    args = argv[1:]
    runs = 3
    if args[:1] == ["--runs"]:
        runs, args = int(args[1]), args[2:]
    if len(args) != 2 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    results = []
    for run in range(runs):
        measures = one_run(*args)
        results.append(measures)
        print("run %d: %s; %s" % (run + 1, ", ".join(
            "%s %.2f ms a frame, %.0f MB resident (%.0f MB anonymous)" % ((place,) + m) for place, m in measures.items()),
            subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()))
    for place in PLACES.values():
        got = [r[place] for r in results if place in r]
        print("median %s: %.2f ms of the game thread a frame, %.0f MB resident, %.0f MB anonymous" %
              (place, statistics.median(g[0] for g in got), statistics.median(g[1] for g in got),
               statistics.median(g[2] for g in got)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
