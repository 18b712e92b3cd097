#!/usr/bin/python3
"""Takes the output's underrun gaps out of a recording, for the audio checks.

A recording is raw signed 16-bit little-endian stereo at 48 kHz. When an
output does not keep up (a late mixing task, a late system output), silence
is put into the stream: frames that are exactly zero in both channels, while
the signal itself goes on afterwards where it stopped. The checks' tones
never hold two all-zero frames in a row, so every such run is a gap.

  gapless.py cut IN OUT
      OUT is IN without its leading and trailing silence and with every
      run of two or more all-zero frames taken out; OUT.joins lists the
      frame at which each gap was taken out. Prints the number of gaps.
  gapless.py step FILE CHANNEL START LENGTH MARGIN
      The largest step between neighbouring samples of CHANNEL (1 left,
      2 right) of a cut FILE, as a fraction of full scale, from START for
      LENGTH seconds, passing over MARGIN seconds on each side of a join.
      Where one player of several ran dry before the others, the signal
      near a join is not whole; a single player's signal is whole at its
      joins, so MARGIN 0 checks that nothing was lost there.
"""
import array
import sys

RATE = 48000
MIN_GAP_FRAMES = 2


def read_frames(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def cut(src, dst):
    samples = read_frames(src)
    frames = len(samples) // 2
    out = array.array("h")
    joins = []
    i = 0
    while i < frames:
        if samples[2 * i] != 0 or samples[2 * i + 1] != 0:
            j = i
            while j < frames and (samples[2 * j] != 0 or samples[2 * j + 1] != 0):
                j += 1
            out.extend(samples[2 * i:2 * j])
            i = j
            continue
        j = i
        while j < frames and samples[2 * j] == 0 and samples[2 * j + 1] == 0:
            j += 1
        leading, trailing = len(out) == 0, j == frames
        if j - i < MIN_GAP_FRAMES and not leading and not trailing:
            out.extend(samples[2 * i:2 * j])  # a zero of the signal itself
        elif not leading and not trailing:
            joins.append(len(out) // 2)
        i = j
    if sys.byteorder == "big":
        out.byteswap()
    with open(dst, "wb") as f:
        f.write(out.tobytes())
    with open(dst + ".joins", "w") as f:
        f.write("".join(f"{j}\n" for j in joins))
    print(len(joins))


def step(path, channel, start, length, margin):
    samples = read_frames(path)
    with open(path + ".joins") as f:
        joins = [int(line) for line in f if line.strip()]
    first = int(start * RATE)
    last = min(len(samples) // 2, int((start + length) * RATE))
    skip = int(margin * RATE)
    c = channel - 1
    largest = None
    for i in range(first + 1, last):
        # The step from frame i - 1 to frame i crosses a join at i, and a
        # margin keeps away from a join on either side.
        if any(j - skip <= i <= j + skip for j in joins):
            continue
        d = abs(samples[2 * i + c] - samples[2 * (i - 1) + c])
        largest = d if largest is None or d > largest else largest
    if largest is None:
        sys.exit("gapless: no whole stretch of signal in the window")
    print(f"{largest / 32768:.6f}")


def main(args):
    if len(args) == 3 and args[0] == "cut":
        cut(args[1], args[2])
    elif len(args) == 6 and args[0] == "step":
        step(args[1], int(args[2]), float(args[3]), float(args[4]), float(args[5]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
