"""The player-move program for a known route, packed by python3-msgpack
(among the package's files of saved_forms.py, run by
scripts/msgpack_forms.py).

The program walks the route right, down, turn right from the player's tile
(1, 1) to the end tile (2, 2) beside event 5 (page 1, trigger "action",
facing up) at (3, 2), at the player's speed 5, restoring speed 3, after a
program that was still running. player_move_program_test.cpp compares the
bytes of the program the game state builds with this file. Run with
Debian's python3-msgpack: /usr/bin/python3.
"""

import msgpack

UP, RIGHT, DOWN, LEFT = 0, 1, 2, 3
OLD_X, OLD_Y, NEW_X, NEW_Y, COMPLETED, EVENT_MOVED, EVENT_EXECUTING = range(4096, 4103)
PLAYER = -1


def command(name, args=None, branches=()):
    return {"name": name, "args": args, "branches": [list(b) for b in branches], "isFolded": False}


def set_variable(var, value_type, value):
    return command("set_variable", {"id": var, "idType": "val", "op": "=", "valueType": value_type,
                                    "value": value, "internal": True})


def set_constant(var, value):
    return set_variable(var, "constant", value)


def set_own_tile(var, axis):
    return set_variable(var, "character", {"type": axis, "eventId": 0, "eventIdValueType": "constant"})


def route(event, step, skip=False):
    return command("set_route", {"eventId": event, "eventIdValueType": "constant", "repeat": False, "skip": skip,
                                 "wait": True, "internal": True, "commands": [step]})


def speed(value):
    return command("set_character_property", {"type": "speed", "value": value})


def move(direction):
    return command("move_character", {"type": "direction", "dir": direction, "distance": 1, "x": 0, "y": 0,
                                      "valueType": "constant", "ignoreCharacters": False,
                                      "allowDiagonalMove": False})


def turn(kind, direction):
    return command("turn_character", {"type": kind, "valueType": "constant", "value": direction})


def condition(kind, var, value_type, value):
    return {"type": kind, "id": var, "comp": "==", "valueType": value_type, "value": value}


EVENT_AT_PLAYER = condition("special", None, "constant", "event_exists_at_player")


def variable_is(var, value):
    return condition("variable", var, "constant", value)


def variables_equal(a, b):
    return condition("variable", a, "variable", b)


def if_(cond, branch):
    return command("if", {"conditions": [cond], "matchType": ""}, [branch])


def goto_moved():
    return command("goto", {"label": "playerMoved"})


def return_():
    return command("return", {"values": []})


def program():
    steps = [move(RIGHT), move(DOWN), turn("direction", RIGHT)]
    out = [
        set_constant(EVENT_EXECUTING, 0),
        route(PLAYER, speed(5)),
        if_(EVENT_AT_PLAYER, [goto_moved()]),
        set_constant(COMPLETED, 0),
    ]
    for i, step in enumerate(steps):
        out += [
            set_own_tile(OLD_X, "room_x"),
            set_own_tile(OLD_Y, "room_y"),
            route(PLAYER, step, skip=True),
            set_own_tile(NEW_X, "room_x"),
            set_own_tile(NEW_Y, "room_y"),
            if_(EVENT_AT_PLAYER, [goto_moved()]),
        ]
        if i + 1 < len(steps):
            out.append(if_(variables_equal(OLD_X, NEW_X), [if_(variables_equal(OLD_Y, NEW_Y), [goto_moved()])]))
    out += [
        set_constant(COMPLETED, 1),
        command("label", {"name": "playerMoved"}),
        route(PLAYER, speed(3)),
        command("finish_player_moving_by_user_input"),
        if_(EVENT_AT_PLAYER, [command("exec_event_here"), return_()]),
        if_(variable_is(COMPLETED, 0), [return_()]),
        # The event at (3, 2) faces the end tile (2, 2) on its left.
        route(5, turn("", LEFT)),
        set_constant(EVENT_MOVED, 0),
        set_constant(EVENT_EXECUTING, 1),
        command("call_event", {"eventId": 5, "pageIndex": 1, "eventIdValueType": "constant",
                               "pageIndexValueType": "constant", "args": [], "returns": [], "callType": ""}),
        if_(variable_is(EVENT_MOVED, 0), [route(5, turn("", UP))]),
    ]
    return out


def files():
    return {"player_move_program.msgpack": msgpack.packb(program(), use_bin_type=True)}
