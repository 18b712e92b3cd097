#!/usr/bin/python3
"""The sample game's elder in each interface language, played through the
program as shipped under the test's X display (play_probe, stepped as
play_capture_test.py steps it). For English, Japanese and Arabic the
language is stored in the Steam stand-in's user folder (language.txt)
before the program starts; from the title it starts a new game, walks to
the elder, talks, and answers his choice: with Down and Return ("Not
now") in one language, with Return ("Yes") in another. The window's title
is the game's name in that language. A step on saves the game; the saved
progress, read with python3-msgpack, holds what the branch taken does: the
talk counted, and only after "Yes" the match, the oil and the quest's
switch. Each capture is compared with its reference picture (made once
with --write-references and checked by eye; the Arabic lines run right to
left) and kept in the artifact folder (<driver>/ under Wine, which plays
each language once with each graphics driver, Direct3D 12 and OpenGL,
against the same references).

  play_languages_test.py [--wine] [--write-references] PROBE DATA REFERENCES ARTIFACTS

PROBE is play_probe (play_probe.exe, run under Wine, with --wine), DATA the
sample game's folder, REFERENCES the folder of the reference pictures
<language>-<capture>.png, ARTIFACTS where the captures of this run are
written.

Needs DISPLAY (a private Xvfb), xwd, xdotool, xwininfo, python3-pil and
python3-msgpack.
"""

import os
import shutil
import sys
import tempfile

import msgpack

import play_capture_test as play
import window_capture  # play_capture_test puts its folder on the path


def at(capture):
    """The index of the English play's step that takes that capture."""
    return [name for _, _, name in play.FIRST_RUN].index(capture)


# The steps from the start to the elder's choice open, as the English play
# takes them; of their captures only those with the language's texts.
SHOWN = {"title", "hello", "ask", "choice"}
TO_THE_CHOICE = [(typed, ticks, name if name in SHOWN else None)
                 for typed, ticks, name in play.FIRST_RUN[:at("choice") + 1]]
# The answers: the first row (focused as the choice opens) picked at once,
# or the focus moved down to the second one, then picked. Either way the
# elder answers with a message.
FIRST, SECOND = "first", "second"
ANSWERS = {
    FIRST: [("Return", 200, "thanks")],
    SECOND: [("Down", 20, "second-focused"), ("Return", 200, "later")],
}
# From the elder's answer on, as in the English play: it is closed, a step
# right (which saves first), then back to the title through the quit
# question and the title's Quit.
AFTER_ANSWER = [(typed, ticks, name if name == play.END else None)
                for typed, ticks, name in play.FIRST_RUN[at("thanks") + 1:]]

# Each language: its tag as language.txt holds it, the game's name in it
# (the window's title) and the answer taken.
LANGUAGES = [
    ("en", "Lantern Path", SECOND),
    ("ja", "ランタンの小道", FIRST),
    ("ar", "درب الفانوس", SECOND),
]

# What each answer leaves in the saved game. The elder's talk counts in
# variable 1 ("talks") before his messages; "Yes" gives items 1 and 2 (the
# match and the oil) and turns switch 1 ("accepted") on, "Not now" only
# answers.
TALKS, ACCEPTED = 1, 1
GIVEN = {FIRST: [1, 2], SECOND: []}
# As window_capture.compare_with_reference takes them.
TOLERANCE, SHARE = 6, 1 / 1000


def store_language(install, tag):
    """language.txt in the Steam stand-in's user 42's local folder, where
    the program reads the interface language from at its start."""
    local = os.path.join(install, "userdata", "42", "local")
    os.makedirs(local, exist_ok=True)
    with open(os.path.join(local, "language.txt"), "w") as f:
        f.write(tag + "\n")


def saved_game(install):
    """The saved progress under the install folder, decoded; None without
    one."""
    for root, _, files in os.walk(install):
        if "progress.msgpack" in files:
            with open(os.path.join(root, "progress.msgpack"), "rb") as f:
                return msgpack.unpackb(f.read(), raw=False, strict_map_key=False)
    return None


def branch_failures(answer, game):
    """What the saved game shows of the branch taken, against what the
    answer does; the failures."""
    if game is None:
        return ["no saved progress"]
    variables = game.get("variables") or {}
    # The switches and the variables are arrays indexed by their ids.
    values, switches = variables.get("variables") or [], variables.get("switches") or []
    talks = values[TALKS] if TALKS < len(values) else None
    accepted = ACCEPTED < len(switches) and switches[ACCEPTED] is True
    items = (game.get("items") or {}).get("items") or []
    failures = []
    if talks != 1:
        failures.append("the saved talks (variable %d) are %s, not 1" % (TALKS, talks))
    if accepted != (answer == FIRST):
        failures.append("after the %s answer switch %d is %s in the saved game" %
                        (answer, ACCEPTED, "on" if accepted else "off"))
    if sorted(items) != GIVEN[answer]:
        failures.append("after the %s answer the saved items are %s, not %s" % (answer, items, GIVEN[answer]))
    return failures


def play_in(tag, title, answer, probe, data, references, artifacts, write, wine, driver):
    """A new game in the language, to the elder's answer and a saved step;
    the failures."""
    install = tempfile.mkdtemp(prefix="play-languages-%s-" % tag)
    store_language(install, tag)
    command, env = window_capture.program_command(probe, ["-skip-splash"], data, install, wine)
    env, artifacts, prefix = play.with_driver(env, artifacts, driver)
    prefix += tag + ": "
    # A run repeats frame for frame; the drivers' filtering of the scaled
    # screen may differ by a little. A line of a message is more than the
    # share.
    check = window_capture.reference_checker(references, artifacts, write, TOLERANCE, SHARE)
    each = lambda name, picture: check("%s-%s" % (tag, name), picture)
    steps = TO_THE_CHOICE + ANSWERS[answer] + AFTER_ANSWER
    stderr = os.path.join(install, "stderr.txt")
    with open(stderr, "wb") as errors:
        failures, status = play.play(command, env, errors, steps, each, title)
    if status != 0:
        failures.append("the run ended with status %s" % status)
    failures += branch_failures(answer, saved_game(install))
    failures = [prefix + f for f in failures]
    window_capture.report(failures, stderr, install)
    shutil.rmtree(install, ignore_errors=True)
    return failures


def main(argv):
    return play.run_with_each_driver(
        argv, __doc__, lambda paths, wine, write, driver: [
            f for tag, title, answer in LANGUAGES for f in play_in(tag, title, answer, *paths, write, wine, driver)])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
