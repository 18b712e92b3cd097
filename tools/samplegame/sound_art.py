"""The sample game's music and sound effects, synthesised here.

Music is written out as Ogg Vorbis with loop-point comments (LOOPSTART and
LOOPLENGTH, in frames of the track at 48000 Hz, where the player decodes
it) or as MP3, through the encoders that scripts/setup installs (oggenc of
vorbis-tools, lame); the effects as 16-bit WAV, Ogg or MP3. Everything is
made from fixed note lists and a fixed noise seed, so a build writes the
same files every time."""

import array
import io
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

# The rate the tracks are synthesised at; the encoders resample to the
# player's 48000 Hz.
RATE = 16000
PLAYER_RATE = 48000
TABLE_SIZE = 2048


def wavetable(harmonics):
    """One period of a waveform made of (harmonic, amplitude) pairs."""
    table = [0.0] * TABLE_SIZE
    for k, amplitude in harmonics:
        for i in range(TABLE_SIZE):
            table[i] += amplitude * math.sin(2 * math.pi * k * i / TABLE_SIZE)
    peak = max(abs(v) for v in table)
    return [v / peak for v in table]


SOFT = wavetable([(1, 1.0), (2, 0.3), (3, 0.12)])
BELL = wavetable([(1, 1.0), (2.0, 0.0), (3, 0.35), (5, 0.12)])
PURE = wavetable([(1, 1.0)])


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


class Track:
    """A mono buffer that notes are mixed into."""

    def __init__(self, seconds, rate=RATE):
        self.rate = rate
        self.samples = array.array("d", bytes(8 * int(seconds * rate)))

    def note(self, start, length, frequency, volume, table=SOFT, attack=0.01, release=0.25):
        """A tone from `start` seconds for `length` seconds with a linear
        attack, a gentle decay and a release at its end."""
        first = int(start * self.rate)
        count = min(int(length * self.rate), len(self.samples) - first)
        if count <= 0:
            return
        step = frequency * TABLE_SIZE / self.rate
        attack_n = max(1, int(attack * self.rate))
        release_n = max(1, min(count, int(release * self.rate)))
        buf, mask, phase = self.samples, TABLE_SIZE - 1, 0.0
        for i in range(count):
            if i < attack_n:
                env = i / attack_n
            elif i > count - release_n:
                env = (count - i) / release_n * 0.7
            else:
                env = 1.0 - 0.3 * (i - attack_n) / max(1, count - attack_n - release_n)
            buf[first + i] += table[int(phase) & mask] * env * volume
            phase += step

    def noise(self, start, length, volume, smooth, seed, fade_in=0.0):
        """Low-passed noise (`smooth` near 1 is darker), fading out."""
        rng = random.Random(seed)
        first = int(start * self.rate)
        count = min(int(length * self.rate), len(self.samples) - first)
        fade_n = max(1, int(fade_in * self.rate))
        value = 0.0
        for i in range(count):
            value = value * smooth + (rng.random() * 2 - 1) * (1 - smooth)
            env = min(1.0, i / fade_n) * (1 - i / count)
            self.samples[first + i] += value * env * volume / max(0.05, 1 - smooth) ** 0.5

    def pcm(self):
        """16-bit little-endian mono samples, clipped."""
        out = array.array("h", (max(-32767, min(32767, int(v * 32767))) for v in self.samples))
        if out.itemsize != 2:
            raise SystemExit("samplegame: 16-bit samples are needed")
        if sys.byteorder != "little":
            out.byteswap()
        return out.tobytes()

    def wav(self):
        data = io.BytesIO()
        with wave.open(data, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(self.rate)
            w.writeframes(self.pcm())
        return data.getvalue()


def encode(track, kind, comments=()):
    """The track through oggenc (kind "ogg") or lame ("mp3")."""
    tool = {"ogg": "oggenc", "mp3": "lame"}[kind]
    if shutil.which(tool) is None:
        raise SystemExit(f"samplegame: {tool} is needed to build the sample game's sounds (scripts/setup installs it)")
    with tempfile.TemporaryDirectory() as folder:
        source, target = os.path.join(folder, "in.wav"), os.path.join(folder, "out." + kind)
        with open(source, "wb") as f:
            f.write(track.wav())
        if kind == "ogg":
            command = ["oggenc", "-Q", "-s", "1", "-q", "1", "--resample", str(PLAYER_RATE), "-o", target, source]
            for c in comments:
                command[1:1] = ["-c", c]
        else:
            command = ["lame", "--quiet", "--resample", "48", "-b", "64", "--noreplaygain", source, target]
        subprocess.run(command, check=True)
        with open(target, "rb") as f:
            return f.read()


def looped_ogg(track, intro, loop):
    """An Ogg track that loops from `intro` seconds for `loop` seconds."""
    start, length = round(intro * PLAYER_RATE), round(loop * PLAYER_RATE)
    return encode(track, "ogg", (f"LOOPSTART={start}", f"LOOPLENGTH={length}", "TITLE=Lantern Path"))


def tune(track, beat, offset, melody, volume, table=SOFT, release=0.2):
    """Notes of (beat, beats, midi note) from `offset` seconds."""
    for at, length, note in melody:
        track.note(offset + at * beat, length * beat, midi(note), volume, table, release=release)


def village():
    """A walking tune in C: one bar of intro, then four bars that loop."""
    beat = 0.6
    intro, loop = 4 * beat, 16 * beat
    t = Track(intro + loop + 2 * beat)
    tune(t, beat, 0, [(0, 1, 60), (1, 1, 64), (2, 1, 67), (3, 1, 72)], 0.25, BELL)
    melody = [(0, 1, 76), (1, 0.5, 74), (1.5, 0.5, 72), (2, 1, 74), (3, 1, 79),
              (4, 1.5, 77), (5.5, 0.5, 76), (6, 2, 74),
              (8, 1, 72), (9, 1, 76), (10, 1, 79), (11, 1, 81),
              (12, 1, 79), (13, 1, 76), (14, 2, 72)]
    bass = [(0, 2, 48), (2, 2, 55), (4, 2, 53), (6, 2, 55), (8, 2, 57), (10, 2, 52), (12, 2, 55), (14, 2, 48)]
    # The loop plays twice in the file so that the loop's end runs on into
    # its beginning without a gap.
    for repeat in (0, 1):
        start = intro + repeat * loop
        tune(t, beat, start, [n for n in melody if start + n[0] * beat < len(t.samples) / t.rate], 0.22)
        tune(t, beat, start, bass, 0.2, PURE, release=0.3)
    return looped_ogg(t, intro, loop)


def shrine():
    """A slow cold pad in A minor: a short swell, then eight beats that loop."""
    beat = 1.0
    intro, loop = 2 * beat, 8 * beat
    t = Track(intro + loop + 2)
    t.note(0, 2, midi(57), 0.15, PURE, attack=1.5, release=0.4)
    chords = [(0, 4, (57, 64, 72)), (4, 4, (53, 60, 69))]
    for repeat in (0, 1):
        start = intro + repeat * loop
        for at, length, notes in chords:
            for n in notes:
                t.note(start + at * beat, length * beat, midi(n), 0.1, SOFT, attack=0.6, release=0.8)
        tune(t, beat, start, [(1, 1, 76), (3, 1, 74), (5, 2, 72)], 0.12, BELL, release=0.6)
    return looped_ogg(t, intro, loop)


def finale():
    """A bright closing phrase; MP3 tracks loop whole."""
    beat = 0.5
    t = Track(16 * beat)
    tune(t, beat, 0, [(0, 1, 72), (1, 1, 76), (2, 1, 79), (3, 1, 84), (4, 2, 83), (6, 2, 79),
                      (8, 1, 81), (9, 1, 79), (10, 1, 77), (11, 1, 76), (12, 4, 72)], 0.22, BELL)
    tune(t, beat, 0, [(0, 4, 48), (4, 4, 55), (8, 4, 53), (12, 4, 48)], 0.2, PURE)
    return encode(t, "mp3")


def sounds():
    """The sound files by archive path."""
    start = Track(0.35, 48000)
    for i, n in enumerate((72, 76, 79, 84)):
        start.note(i * 0.06, 0.2, midi(n), 0.3, BELL, release=0.15)
    match = Track(0.5, 48000)
    match.noise(0, 0.12, 0.5, 0.2, seed=1)
    match.note(0.08, 0.4, 220, 0.2, SOFT, release=0.3)
    fire = Track(1.2, 24000)
    fire.noise(0, 1.2, 0.6, 0.85, seed=2, fade_in=0.15)
    chime = Track(1.0, 24000)
    for n in (84, 91):
        chime.note(0, 1.0, midi(n), 0.25, BELL, release=0.8)
    gate = Track(0.6, 24000)
    gate.note(0, 0.5, 70, 0.5, PURE, release=0.4)
    gate.noise(0, 0.3, 0.3, 0.9, seed=3)
    rain = Track(2.0, 24000)
    rain.noise(0, 2.0, 0.5, 0.5, seed=4, fade_in=0.5)
    return {
        "audio/se/system/start.wav": start.wav(),
        "audio/se/match.wav": match.wav(),
        "audio/se/gate.wav": gate.wav(),
        "audio/se/fire.ogg": encode(fire, "ogg"),
        "audio/se/rain.ogg": encode(rain, "ogg"),
        "audio/se/chime.mp3": encode(chime, "mp3"),
        "audio/bgm/village.ogg": village(),
        "audio/bgm/shrine.ogg": shrine(),
        "audio/bgm/finale.mp3": finale(),
    }
