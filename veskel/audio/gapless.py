#!/usr/bin/python3
"""Takes the output's underrun gaps out of a recording, for the audio checks.

A recording is raw signed 16-bit little-endian stereo at 48 kHz. When an
output does not keep up (a late mixing task, a late system output), silence
is put into the stream: frames that are exactly zero in both channels. The
signal goes on after the gap, where it stopped or, for an output that keeps
time by the clock (Wine's), further on. The checks' tones never hold two
all-zero frames in a row, so every such run is a gap.

  gapless.py cut IN OUT
      OUT is IN without its leading and trailing silence and with every
      run of two or more all-zero frames taken out. OUT.stretches has a
      line for each stretch of signal between gaps: its first frame in OUT
      and in IN. Prints the number of gaps.
  gapless.py step FILE CHANNEL START LENGTH
      The largest step between neighbouring samples of CHANNEL (1 left,
      2 right) of a cut FILE, as a fraction of full scale, from START for
      LENGTH seconds, within the stretches: a join is no step of the
      signal, since what the output dropped there is not known.
  gapless.py steps FILE CHANNEL START LENGTH BOUND
      How many steps, counted as for `step`, are larger than BOUND (a
      fraction of full scale).
  gapless.py tones FILE
      A line for each window of at most 0.1 s of each stretch of a cut FILE
      (windows too short to hold three rising zero crossings of the left
      channel are passed over): the time of its start in the recording,
      its length in seconds and the left channel's frequency in Hz, from
      the rising zero crossings.
"""
import array
import sys

RATE = 48000
MIN_GAP_FRAMES = 2
WINDOW_FRAMES = RATE // 10


def read_frames(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def silent(samples, i):
    return samples[2 * i] == 0 and samples[2 * i + 1] == 0


def cut(src, dst):
    samples = read_frames(src)
    frames = len(samples) // 2
    out = array.array("h")
    stretches = []  # (first frame in out, first frame in src)
    kept = -1  # the recording's frame up to which the last stretch reaches
    i = 0
    while i < frames:
        j = i
        while j < frames and silent(samples, j) == silent(samples, i):
            j += 1
        zeros = silent(samples, i)
        if not zeros or (out and j < frames and j - i < MIN_GAP_FRAMES):
            # Signal, or a zero of the signal itself within a stretch.
            if kept != i:
                stretches.append((len(out) // 2, i))
            out.extend(samples[2 * i:2 * j])
            kept = j
        i = j
    if sys.byteorder == "big":
        out.byteswap()
    with open(dst, "wb") as f:
        f.write(out.tobytes())
    with open(dst + ".stretches", "w") as f:
        f.write("".join(f"{a} {b}\n" for a, b in stretches))
    print(max(0, len(stretches) - 1))


def read_stretches(path, frames):
    """The stretches of a cut file: (first, end) in it, first in the recording."""
    with open(path + ".stretches") as f:
        starts = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    ends = [s[0] for s in starts[1:]] + [frames]
    return [(s[0], e, s[1]) for s, e in zip(starts, ends)]


def steps_of(path, channel, start, length):
    """The steps between neighbouring samples within the stretches, in sample units."""
    samples = read_frames(path)
    stretches = read_stretches(path, len(samples) // 2)
    first = int(start * RATE)
    last = min(len(samples) // 2, int((start + length) * RATE))
    c = channel - 1
    out = []
    for lo, hi, _ in stretches:
        for i in range(max(lo + 1, first + 1), min(hi, last)):
            out.append(abs(samples[2 * i + c] - samples[2 * (i - 1) + c]))
    if not out:
        sys.exit("gapless: no stretch of signal in the window")
    return out


def step(path, channel, start, length):
    print(f"{max(steps_of(path, channel, start, length)) / 32768:.6f}")


def steps_over(path, channel, start, length, bound):
    print(sum(1 for d in steps_of(path, channel, start, length) if d / 32768 > bound))


def rising_crossings(samples, lo, hi):
    """The times (in frames, interpolated) at which the left channel rises through zero."""
    times = []
    for i in range(lo + 1, hi):
        a, b = samples[2 * (i - 1)], samples[2 * i]
        if a < 0 <= b:
            times.append(i - 1 + (-a) / (b - a))
    return times


def tones(path):
    samples = read_frames(path)
    for lo, hi, rec in read_stretches(path, len(samples) // 2):
        for p in range(lo, hi, WINDOW_FRAMES):
            q = min(hi, p + WINDOW_FRAMES)
            t = rising_crossings(samples, p, q)
            if len(t) < 3:
                continue
            hz = (len(t) - 1) * RATE / (t[-1] - t[0])
            print(f"{(rec + p - lo) / RATE:.4f} {(q - p) / RATE:.4f} {hz:.1f}")


def main(args):
    if len(args) == 3 and args[0] == "cut":
        cut(args[1], args[2])
    elif len(args) == 5 and args[0] == "step":
        step(args[1], int(args[2]), float(args[3]), float(args[4]))
    elif len(args) == 6 and args[0] == "steps":
        steps_over(args[1], int(args[2]), float(args[3]), float(args[4]), float(args[5]))
    elif len(args) == 2 and args[0] == "tones":
        tones(args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
