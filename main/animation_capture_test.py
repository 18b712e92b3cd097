#!/usr/bin/python3
"""The sample game's grove through the program as shipped (play_probe,
which holds the game still between steps and seeds every game's random
source alike, so that a run repeats frame for frame), under the test's X
display: a new game, three steps west along the square's path into the
grove, where the room's foreground is a ground animation (fireflies) and
the room's own event plays the looping halo on the player. Three frames
of it, a fixed number of ticks apart, are compared with their reference
pictures (made once with --write-references and checked by eye); then a
step west, whose save (read with python3-msgpack) holds the grove's tile
and no animations; a second run resumes that save, whose first frame in
the grove is compared too: the fireflies start again, once, and the halo,
which a command started, is gone; the game log is checked for errors.
Keys are typed with xdotool, captures taken with xwd.

  animation_capture_test.py [--wine] [--write-references] PROBE DATA REFERENCES ARTIFACTS

PROBE is play_probe (play_probe.exe, run under Wine, with --wine), DATA the
sample game's folder, REFERENCES the folder of the reference pictures
<capture>.png, ARTIFACTS where the captures of this run are written.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo, python3-pil and
python3-msgpack.
"""

import os
import shutil
import sys
import tempfile

import play_capture_test  # noqa: E402
import playthrough_capture_test as playthrough  # noqa: E402
import window_capture  # noqa: E402  (on the path playthrough_capture_test sets)

FADE = playthrough.FADE
# Ticks between the three captures: a quarter turn of the halo (48 ticks a
# turn) and a third of a firefly's glow.
APART = 12

# The arrival: the black transition and the first ticks of both animations.
INTO_THE_GROVE = [
    ((None, 0, FADE + 10), None, None),
    (playthrough.action(2 * FADE + 10), None, None),
    # West along the path from (6, 6), under the arch; its end at (1, 6)
    # leads to the grove.
    (playthrough.arrow("Left"), None, None), (playthrough.arrow("Left"), None, None),
    (playthrough.arrow("Left"), None, None), (playthrough.arrow("Left"), None, None),
    (("Left", playthrough.ARROW, 2 * FADE + 40), "grove-halo-1", None),
    ((None, 0, APART), "grove-halo-2", None),
    ((None, 0, APART), "grove-halo-3", None),
]
# A step west saves first (the last save was the new game's, long ago);
# then back to the title through the quit question and the title's Quit.
# The move saves the tile it leaves: the grove's (8, 4), where the
# transfer put the player.
IN_THE_GROVE = dict(at=(1, 4, 8, 4), switches=set(), items=[], variables={1: 0})
STEP_AND_QUIT = [
    (playthrough.arrow("Left"), None, IN_THE_GROVE),
    (("Escape", playthrough.ACTION, 20), None, None), (("Up", playthrough.ACTION, 10), None, None),
    (("Return", playthrough.ACTION, 2 * FADE + 20), None, None),
    (("Down", playthrough.ACTION, 10), None, None), (("Down", playthrough.ACTION, 10), None, None),
    (("Return", playthrough.ACTION, FADE + 30), playthrough.END, None),
]

# The second run resumes that save in the grove (Resume Game is focused
# over saved progress); then the title's Quit as before.
RESUMED = [
    ((None, 0, FADE + 10), None, None),
    (playthrough.action(2 * FADE + 10), "grove-resumed", None),
] + STEP_AND_QUIT[1:]

def check_animations(game):
    """The failures of the saved game's animations: the game's writer
    writes none (a resumed game's commands start their animations again,
    its rooms their ground animations)."""
    if game is None:
        return ["no saved progress after the step in the grove"]
    if "animations" in game:
        return ["the saved game holds animations: %s" % game["animations"]]
    return []


def main(argv):
    parsed = play_capture_test.arguments(argv, __doc__)
    if parsed is None:
        return 2
    (probe, data, references, artifacts), wine, write = parsed
    install = tempfile.mkdtemp(prefix="animation-capture-")
    command, env = window_capture.program_command(probe, ["-skip-splash"], data, install, wine)
    each = window_capture.reference_checker(references, artifacts, write, playthrough.TOLERANCE, playthrough.SHARE)
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    with open(os.path.join(install, "stderr.txt"), "wb") as errors:
        failures = playthrough.play(command, env, errors, INTO_THE_GROVE + STEP_AND_QUIT, each, install, "")
        failures += check_animations(playthrough.saved_game(install))
        failures += playthrough.play(command, env, errors, RESUMED, each, install, "resumed: ")
    failures += playthrough.check_after(install, None, False, False)
    window_capture.report(failures, os.path.join(install, "stderr.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
