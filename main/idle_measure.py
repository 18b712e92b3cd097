#!/usr/bin/python3
"""Measures the sample game idle at its title, under the X display of
DISPLAY: the processor time of the whole process (every thread: the game
thread, the main thread's driver calls, the software renderer's own) over
600 ticks (10 s at 60 ticks a second) after the title's first frame, as a
share of one core, and the frames drawn meanwhile per second of the wall
clock. Prints each run, the medians and the load average. With --profile,
perf samples the whole process over the last run's measured ticks and the
shares of its processor time by the library the samples fall in are
printed (the software renderer's compiled shaders show as "[JIT]").
With --peer, each run is followed by one of each of the two SDL2 peers,
measured over as long, and the ratios of the medians are printed: the one
that composes as the engine does when it draws (veskel_sdl_window --idle: a
960 x 540 picture drawn into a 960 x 540 target each frame, that scaled to
the 1280 x 720 window, 60 frames a second) and the one that presents a
still frame as the idle title does, its redraws held (veskel_sdl_window
--still: the target drawn once, only scaled to the window and presented
each frame).

  idle_measure.py [--runs N] [--profile] [--peer SDL_WINDOW] PROBE DATA

PROBE is play_probe, DATA the sample game's folder (build/linux/games/sample).
"""

import os
import shutil
import statistics
import subprocess
import sys
import signal
import tempfile
import time

import play_capture_test
import window_capture

SETTLE_TICKS = 120
MEASURED_TICKS = 600


def process_cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, the 14th and 15th fields, counted from the state (the 3rd).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def profile_report(recorded):
    """The share of the samples by shared object, largest first."""
    report = subprocess.run(["perf", "report", "-i", recorded, "--no-children", "--stdio", "-g", "none",
                             "--sort", "dso"], capture_output=True, text=True, check=True).stdout
    return [line for line in report.splitlines() if line.strip() and not line.startswith("#")]


def one_run(probe_path, data, profile=None):
    install = tempfile.mkdtemp(prefix="idle-measure-")
    command, env = window_capture.program_command(probe_path, ["-skip-splash"], data, install, False)
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    with open(os.devnull, "wb") as errors:
        probe = play_capture_test.Probe(command, env, errors)
        try:
            probe.first_scene()
            probe.run(SETTLE_TICKS)
            frames = probe.frames
            cpu, start = process_cpu_seconds(probe.process.pid), time.monotonic()
            sampler = None
            if profile:
                sampler = subprocess.Popen(["perf", "record", "-F", "999", "-p", str(probe.process.pid), "-o",
                                            profile], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            probe.run(MEASURED_TICKS)
            if sampler:
                sampler.send_signal(signal.SIGINT)
                sampler.wait()
            frames2 = probe.frames
            cpu2, wall = process_cpu_seconds(probe.process.pid), time.monotonic() - start
        finally:
            probe.process.kill()
            probe.process.wait()
            shutil.rmtree(install, ignore_errors=True)
    return 100 * (cpu2 - cpu) / wall, (frames2 - frames) / wall


def frames_now(peer):
    peer.send_signal(signal.SIGUSR1)
    line = peer.stdout.readline()
    return int(line.split()[1])


# The peers' modes, each with the name its figures are printed under.
PEER_MODES = (("--idle", "redrawing peer"), ("--still", "still peer"))


def peer_run(program, mode):
    """The peer's share of a core and frames a second over as long as a run."""
    peer = subprocess.Popen([program, mode], stdout=subprocess.PIPE, text=True)
    try:
        time.sleep(SETTLE_TICKS / 60)
        frames, cpu, start = frames_now(peer), process_cpu_seconds(peer.pid), time.monotonic()
        time.sleep(MEASURED_TICKS / 60)
        frames2, cpu2 = frames_now(peer), process_cpu_seconds(peer.pid)
        wall = time.monotonic() - start
    finally:
        peer.terminate()
        peer.wait()
    return 100 * (cpu2 - cpu) / wall, (frames2 - frames) / wall


def main(argv):
    args = argv[1:]
    runs, profile, peer = 3, False, None
    while args[:1] in (["--runs"], ["--profile"], ["--peer"]):
        if args[0] == "--profile":
            profile, args = True, args[1:]
        elif args[0] == "--peer":
            peer, args = args[1], args[2:]
        else:
            runs, args = int(args[1]), args[2:]
    if len(args) != 2 or not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    results, peers = [], {mode: [] for mode, _ in PEER_MODES}
    recorded = tempfile.mkdtemp(prefix="idle-profile-")
    uptime = lambda: subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    for run in range(runs):
        last = profile and run == runs - 1
        results.append(one_run(*args, profile=os.path.join(recorded, "perf.data") if last else None))
        print("run %d: %.1f %% of a core, %.1f frames a second; %s" % ((run + 1,) + results[-1] + (uptime(),)))
        for mode, name in PEER_MODES if peer else ():
            peers[mode].append(peer_run(peer, mode))
            print("%s %d: %.1f %% of a core, %.1f frames a second; %s" % (
                (name, run + 1) + peers[mode][-1] + (uptime(),)))
    cpu, fps = statistics.median(r[0] for r in results), statistics.median(r[1] for r in results)
    print("median: %.1f %% of a core, %.1f frames a second" % (cpu, fps))
    for mode, name in PEER_MODES if peer else ():
        peer_cpu = statistics.median(r[0] for r in peers[mode])
        peer_fps = statistics.median(r[1] for r in peers[mode])
        print("%s median: %.1f %% of a core, %.1f frames a second" % (name, peer_cpu, peer_fps))
        print("per frame: %.2f ms against the %s's %.2f ms (%.2fx), frame rate %.2fx" % (
            10 * cpu / fps, name, 10 * peer_cpu / peer_fps, (cpu / fps) / (peer_cpu / peer_fps), fps / peer_fps))
        # Each run against the peer's run that followed it.
        paired = sorted((r[0] / r[1]) / (p[0] / p[1]) for r, p in zip(results, peers[mode]))
        print("  run by run: %.2fx to %.2fx (median %.2fx)" % (paired[0], paired[-1], statistics.median(paired)))
    if profile:
        print("the last run's processor time by shared object:")
        print("\n".join(profile_report(os.path.join(recorded, "perf.data"))[:12]))
    shutil.rmtree(recorded, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
