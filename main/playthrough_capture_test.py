#!/usr/bin/python3
"""The sample game played from the title to the credits through the program
as shipped (play_probe, which holds the game still between steps and seeds
every game's random source alike, so that a run repeats frame for frame),
under the test's X display: keys alone typed with xdotool (the item
preview's Check and the torch chosen in the brazier's inventory by key
too), captures with xwd. Each capture is compared with its reference picture
(made once with --write-references and checked by eye); the saved progress
is read with python3-msgpack after each step that saves and checked for
what that step implies (the room, the player's tile, switches, variables,
items, the game's clear); at the end the permanent variables, the
achievement the Steam stand-in received, the title that follows the
credits and the game log (no line of an error) are checked.

  playthrough_capture_test.py [--wine] [--write-references] [--full | --short] PROBE DATA REFERENCES ARTIFACTS

PROBE is play_probe (play_probe.exe, run under Wine, with --wine), DATA the
sample game's folder, REFERENCES the folder of the reference pictures
<capture>.png, ARTIFACTS where the captures of this run are written
(<driver>-<capture>.png under Wine). Under Wine the game is played once
with each graphics driver, Direct3D 12 and OpenGL, against the same
references (Direct3D 12 against those of without-shader/ where it has
one: see SHADER_REFUSED); there only the path from the title to the garden's save is
played, then back to the title through the quit question, unless --full
is given (or PLAYER_PLAYTHROUGH_FULL is set); --short plays that shorter
path on Linux too.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo, python3-pil and
python3-msgpack.
"""

import os
import shutil
import sys
import tempfile
import time

import msgpack
from PIL import Image, ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tools/xcapture"))
import play_capture_test  # noqa: E402
import window_capture  # noqa: E402

TITLE, WIDTH, HEIGHT = play_capture_test.TITLE, play_capture_test.WIDTH, play_capture_test.HEIGHT
FADE, END = play_capture_test.FADE, play_capture_test.END
ARROW = 2     # ticks an arrow is held: one tile at every speed of the game
ACTION = 3    # ticks the action key is held
WALK = 16     # ticks after an arrow: the step done and the next one free (a tile takes 16 at
              # the shrine's speed 3, the slowest the game walks; the next press then
              # starts a move at its second tick)
MESSAGE = 150  # ticks for a message, balloon or banner to open and type out
CHOICE = 60   # ticks for a choice to open and take picks (30)

# What each step saves: (map, room, x, y) of the player, and the game's
# values it must hold then. Switches and items are the ones on / owned.
# A move the player starts saves first, with the tile it leaves, when 60
# ticks have passed since the last such save.
# A new game saves at once, before it enters its first room.
NEW_GAME = dict(at=None, switches=set(), items=[], variables={1: 0})
# The elder's Yes: the match (1) and the oil (2), switch 1, one talk; saved
# as the walk to the garden begins.
AFTER_THE_ELDER = dict(at=(1, 1, 5, 2), switches={1}, items=[1, 2], variables={1: 1})
# The lantern's own save, before its route walks the player to the gate.
LANTERN_LIT = dict(at=(1, 2, 5, 3), switches={1, 2, 3}, items=[1, 2], variables={1: 1})
# The oiled match (3) made of the two, the first row of the keeper's
# choice taken (switch 5 stays off); saved as the walk to the brazier begins.
COMBINED = dict(at=(1, 3, 1, 5), switches={1, 2, 3}, items=[3], variables={1: 1})
# The game's clear: the torch spent for the oil flask, switch 4, the burst's
# "bright" read while it played (variable 5) and the tally's results (its
# return, variable 6, is that plus one), the clear counted (variable 12),
# autosave off.
CLEARED = dict(at=(1, 3, 6, 4), switches={1, 2, 3, 4}, items=[2],
               variables={1: 1, 5: 3, 6: 4, 7: 2, 8: 3, 9: 2, 10: 8, 11: 3, 12: 1, 13: 40}, cleared=True)


def arrow(name):
    return (name, ARROW, WALK)


def action(after):
    return ("Return", ACTION, after)


# Each step: (what is typed, capture or None, saved game or None). What is
# typed: (key, ticks held, ticks after); a key of None: ticks after only.
TO_THE_GARDEN_SAVE = [
    ((None, 0, FADE + 10), "title", None),
    (action(2 * FADE + 10), "new-game", NEW_GAME),
    # Up past the pond to the tile right of the elder and turn to face him.
    (arrow("Up"), None, None), (arrow("Up"), None, None), (arrow("Up"), None, None), (arrow("Up"), None, None),
    (arrow("Left"), None, None),
    (arrow("Left"), "at-elder", None),
    (action(MESSAGE), "elder-hello", None),
    (action(MESSAGE), "elder-asks", None),
    (action(CHOICE), "elder-choice", None),
    (action(MESSAGE), "elder-thanks", None),
    (action(40), None, None),
    # East along the path to the garden (a black transition).
    (arrow("Right"), None, AFTER_THE_ELDER),
    (arrow("Down"), None, None), (arrow("Down"), None, None), (arrow("Down"), None, None),
    (arrow("Right"), None, None),
    (("Right", ARROW, 2 * FADE + 40), "garden", None),
    ((None, 0, 120), "garden-balloon", None),
    (action(40), None, None),
    (arrow("Right"), None, None), (arrow("Right"), None, None), (arrow("Right"), None, None),
    (arrow("Right"), None, None), (arrow("Up"), None, None),
    (arrow("Up"), "at-lantern", None),
    (action(MESSAGE), "lantern-lit", None),
    (action(MESSAGE), "rain-stops", None),
    # The camera's pan to the gate, its opening, the save and the route to
    # the gate's side.
    (action(300), "gate-open", LANTERN_LIT),
]
TO_THE_CREDITS = [
    # Through the gate into the shrine (a white transition): night, snow.
    (("Right", ARROW, 2 * FADE + 90), "shrine", None),
    ((None, 0, 200), "keeper-balloon", None),
    (action(MESSAGE), "keeper-message", None),
    (action(CHOICE), "keeper-choice", None),
    (action(MESSAGE), "keeper-answer", None),
    (action(MESSAGE), None, None),
    (action(MESSAGE), "combine-banner", None),
    (action(MESSAGE), "match-preview", None),
    # The oil picked in the bar, then Check taken by the action key: the
    # oiled match.
    (arrow("Right"), "oil-picked", None),
    (action(120), "combined", None),
    (action(40), None, None),
    # To the tile below the brazier, facing it.
    (arrow("Up"), None, COMBINED),
    (arrow("Right"), None, None), (arrow("Right"), None, None), (arrow("Right"), None, None),
    (arrow("Right"), None, None), (arrow("Right"), None, None),
    (arrow("Up"), "at-brazier", None),
    (action(MESSAGE), "brazier-offer", None),
    (action(CHOICE), "brazier-inventory", None),
    # The torch picked in the bar by key, then chosen: the finale.
    (("Right", ARROW, 60), "torch-chosen", None),
    (action(285), "torch-spent", None),
    (action(MESSAGE + 50), "dawn", None),
    (action(MESSAGE + 50), "fire-lives", None),
    (action(MESSAGE + 50), "tally", None),
    # The last banner closed: the game's clear, the credits, then the way to
    # the title saves the game past itself.
    (action(MESSAGE + 50), "credits", None),
    ((None, 0, 200), "credits-end", None),
    ((None, 0, 900), "title-after-credits", CLEARED),
    # Resume Game goes on after the way to the title: the shrine at dawn,
    # not the credits again; then back to the title.
    (action(2 * FADE + 120), "resumed-after-the-clear", None),
    (("Escape", ACTION, 20), None, None), (("Up", ACTION, 10), None, None),
    (("Return", ACTION, 2 * FADE + 20), None, None),
]
# The title's Quit, from Resume Game (focused over saved progress): the
# program ends by itself.
QUIT = [(("Down", ACTION, 10), None, None), (("Down", ACTION, 10), None, None),
        (("Return", ACTION, FADE + 30), END, None)]
# From play: the quit question's Yes leads to the title first.
BACK_TO_THE_TITLE = [(("Escape", ACTION, 20), "quit-question", None), (("Up", ACTION, 10), None, None),
                     (("Return", ACTION, 2 * FADE + 20), "back-at-title", None)]

# The credits roll starts once the save of the permanent variables before
# it is answered, which a background task does: sooner or later by as many ticks as the machine is
# busy (15 ticks in a loaded full test run, where the roll moves 3.75 window
# pixels a tick). Its captures are compared at the best vertical shift
# within ROLL_SHIFT pixels.
ROLLING = ("credits", "credits-end")
ROLL_SHIFT = 90
TOLERANCE, SHARE = 6, 1 / 100  # as window_capture.compare_with_reference takes them

# Words of a log line that tells of an error.
ERROR_WORDS = ("error", "fail", "fault", "cannot", "damaged", "missing", "not found", "unknown", "panic")
# Wine 8.0's D3DCompile refuses the HLSL of every custom shader (it has no
# "step" and cannot call a function of the text), so under Wine with
# Direct3D 12 the game logs the shimmer's refusal once for each of its two
# effects (the shrine's background, the dawn picture) and draws them without
# it: those captures are compared with the pictures in without-shader/
# where there is one, and the log must hold the refusal.
SHADER_REFUSED = ("shader: shaders/shimmer.go does not compile for the graphics driver: ", "; drawn without the shader")
WITHOUT_SHADER = "without-shader"
ACHIEVEMENT = "LANTERN_PATH_CLEARED"


def differing_pixels(picture, reference):
    """The pixels of the two pictures that differ by more than TOLERANCE in
    a channel."""
    channels = ImageChops.difference(picture, reference).split()
    over = [c.point(lambda v: 255 if v > TOLERANCE else 0) for c in channels]
    return ImageChops.lighter(ImageChops.lighter(over[0], over[1]), over[2]).histogram()[255]


def compare_rolling(picture, path, name):
    """The failures of a capture of the rolling credits against its
    reference at the best vertical shift."""
    reference = Image.open(path).convert("RGB")
    if reference.size != picture.size:
        return ["%s: %s, the reference %s" % (name, picture.size, reference.size)]
    best = None
    for dy in range(-ROLL_SHIFT, ROLL_SHIFT + 1):
        shifted = Image.new("RGB", picture.size)
        shifted.paste(picture, (0, dy))
        off = differing_pixels(shifted, reference)
        best = off if best is None else min(best, off)
    if best > picture.size[0] * picture.size[1] * SHARE:
        return ["%s: %d pixels differ from the reference by more than %d at every shift" % (name, best, TOLERANCE)]
    return []


def reference_checker(references, artifacts, write, shader_refused):
    """As window_capture.reference_checker, the rolling credits compared
    at their best shift; with the shader refused, against the picture
    drawn without it where there is one."""
    each = window_capture.reference_checker(references, artifacts, write, TOLERANCE, SHARE)
    plain = os.path.join(references, WITHOUT_SHADER)
    each_plain = window_capture.reference_checker(plain, artifacts, write, TOLERANCE, SHARE)

    def checked(name, picture):
        if shader_refused and os.path.exists(os.path.join(plain, name + ".png")):
            return each_plain(name, picture)
        if name not in ROLLING or write:
            return each(name, picture)
        picture.save(os.path.join(artifacts, name + ".png"))
        return compare_rolling(picture, os.path.join(references, name + ".png"), name)

    return checked


def saved_game(install):
    for root, _, files in os.walk(install):
        if "progress.msgpack" in files:
            with open(os.path.join(root, "progress.msgpack"), "rb") as f:
                return msgpack.unpackb(f.read(), raw=False, strict_map_key=False)
    return None


def check_saved(name, game, want):
    """The failures of the saved game against what the step implies."""
    if game is None:
        return ["%s: no saved progress" % name]
    current = game.get("currentMap") or {}
    player = current.get("player") or {}
    got = dict(at=(current.get("mapId"), current.get("roomId"), player.get("x"), player.get("y")))
    if want["at"] is None:
        got["at"] = None
    values = game.get("variables") or {}
    got["switches"] = {i for i, on in enumerate(values.get("switches") or []) if on}
    got["items"] = (game.get("items") or {}).get("items") or []
    variables = values.get("variables") or []
    got["variables"] = {i: variables[i] if i < len(variables) else 0 for i in want["variables"]}
    got["cleared"] = bool(game.get("cleared"))
    failures = ["%s: saved %s %s, not %s" % (name, key, got[key], want.get(key, False))
                for key in ("at", "switches", "items", "variables", "cleared") if got[key] != want.get(key, False)]
    # The tally returns what it is given plus one.
    if want.get("cleared") and len(variables) > 6 and variables[6] != variables[5] + 1:
        failures.append("%s: the tally returned %d for %d" % (name, variables[6], variables[5]))
    return failures


def play(command, env, errors, steps, each, install, prefix):
    """Plays the steps; the failures."""
    probe = play_capture_test.Probe(command, env, errors)
    failures = []
    try:
        held = probe.first_scene()
        for typed, capture, saved in steps:
            if held is None:
                failures.append(prefix + "the program ended before the step %s %s" % (typed, capture))
                break
            key, hold, after = typed
            if key:
                held = probe.key(key, hold)
            if held is not None:
                held = probe.run(after)
            if capture == END:
                if held is not None:
                    failures.append(prefix + "the program still runs after its Quit")
                continue
            if held is None:
                continue
            if capture:
                failures += each(capture, probe.capture())
            if saved:
                # Saves run on a background task: the held game lets it end.
                game = None
                for _ in range(50):
                    game = saved_game(install)
                    if game is not None and not check_saved(capture, game, saved):
                        break
                    time.sleep(0.1)
                failures += [prefix + f for f in check_saved(capture or "step %s" % (typed,), game, saved)]
    except play_capture_test.InputLost as lost:
        failures.append(prefix + str(lost))
    finally:
        status = probe.end()
    if status != 0:
        failures.append(prefix + "the program ended with status %s" % status)
    return failures


def refusal(line):
    """Whether a log line is the shimmer's refusal by the graphics driver."""
    return SHADER_REFUSED[0] in line and line.endswith(SHADER_REFUSED[1])


def check_after(install, achievements, full, shader_refused):
    """The failures of the log, the permanent variables and the achievement."""
    failures = []
    log = ""
    for root, _, files in os.walk(install):
        if "game.log" in files:
            with open(os.path.join(root, "game.log"), "rb") as f:
                log += f.read().decode(errors="replace")
    if not log:
        failures.append("no game.log")
    refusals = 0
    for line in log.splitlines():
        if shader_refused and refusal(line):
            refusals += 1
        elif any(word in line.lower() for word in ERROR_WORDS):
            failures.append("game.log: %s" % line)
    if shader_refused and full and refusals == 0:
        failures.append("game.log: no line tells that the graphics driver refused the shimmer shader")
    if not full:
        return failures
    permanent = None
    for root, _, files in os.walk(install):
        if "permanent.msgpack" in files:
            with open(os.path.join(root, "permanent.msgpack"), "rb") as f:
                permanent = msgpack.unpackb(f.read(), raw=False, strict_map_key=False)
    # The clears counted in permanent variable 1: this one.
    variables = (permanent or {}).get("variables") or []
    if len(variables) < 2 or variables[1] != 1:
        failures.append("the permanent clear count is not 1: %s" % permanent)
    got = open(achievements).read().split() if os.path.exists(achievements) else []
    if got != [ACHIEVEMENT]:
        failures.append("the Steam stand-in stored the achievements %s, not %s" % (got, [ACHIEVEMENT]))
    return failures


def run_once(probe, data, references, artifacts, write, wine, driver, full):
    install = tempfile.mkdtemp(prefix="playthrough-")
    command, env = window_capture.program_command(probe, ["-skip-splash"], data, install, wine)
    achievements = os.path.join(install, "achievements.txt")
    env["PLAYER_STEAM_ACHIEVEMENTS"] = window_capture.windows_path(achievements) if wine else achievements
    env, artifacts, prefix = play_capture_test.with_driver(env, artifacts, driver)
    shader_refused = wine and driver == "directx"
    # The typing cursor and the characters' steps may fall a frame apart.
    each = reference_checker(references, artifacts, write, shader_refused)
    checked = lambda name, picture: [prefix + f for f in each(name, picture)]
    steps = TO_THE_GARDEN_SAVE + (TO_THE_CREDITS if full else BACK_TO_THE_TITLE) + QUIT
    # The pointer away from the window, wherever an earlier run left it.
    window_capture.run("xdotool", "mousemove", "1900", "1060")
    start = time.monotonic()
    with open(os.path.join(install, "stderr.txt"), "wb") as errors:
        failures = play(command, env, errors, steps, checked, install, prefix)
    print("%splayed %s in %.0f s%s" % (prefix, "to the credits" if full else "to the garden's save",
                                       time.monotonic() - start, ", with failures" if failures else ""))
    failures += [prefix + f for f in check_after(install, achievements, full, shader_refused)]
    window_capture.report(failures, os.path.join(install, "stderr.txt"), install)
    shutil.rmtree(install, ignore_errors=True)
    return failures


def main(argv):
    def run(paths, wine, write, driver):
        full = "--full" in argv or not wine or bool(os.environ.get("PLAYER_PLAYTHROUGH_FULL"))
        return run_once(*paths, write, wine, driver, full and "--short" not in argv)

    return play_capture_test.run_with_each_driver(argv, __doc__, run)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
