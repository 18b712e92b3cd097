#!/usr/bin/python3
"""Event commands packed by python3-msgpack, read by command_crosscheck_test.cpp.

  commands.py write DIR   packs the command list below into DIR/commands.msgpack
  commands.py check DIR   packs it again and compares with the committed file

The file holds one array of command maps, in the project's form, with the
argument keys spelled out here independently of the C++ field tables.
python3-msgpack picks the shortest integer forms (every width from uint 8
and int 8 to uint 64 and int 64 occurs below) and float 64 for floats. Run with Debian's
python3-msgpack: /usr/bin/python3.
"""

import sys

# packed_file sits beside this script: leave no bytecode among the test data.
sys.dont_write_bytecode = True

import packed_file  # noqa: E402

UUID_A = bytes(range(16))
UUID_B_TEXT = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"


def cmd(name, args=None, branches=None, **extra):
    m = {"name": name, "args": args, "branches": branches if branches is not None else [], "isFolded": False}
    m.update(extra)
    return m


def cond(type_, id_, value, comp="==", value_type="constant", **extra):
    m = {"type": type_, "id": id_, "comp": comp, "valueType": value_type, "value": value}
    m.update(extra)
    return m


def commands():
    call_args = [
        {"valueType": "variable", "value": 12, "argType": "number", "argId": 1},
        {"argId": 2, "argType": "string", "value": "hello", "valueType": ""},
        {"valueType": "constant", "value": UUID_B_TEXT, "argType": "localized_string", "argId": 3},
    ]
    return [
        cmd("save"),
        cmd("memo", {"content": "note", "log": True}),
        cmd("if", {
            "conditions": [
                cond("switch", 5, True),
                cond("variable", 300, -70000, comp=">=", value_type="variable"),
                cond("self_switch", 2, False, comp="!="),
                cond("arg_variable", 1, 2, comp=">"),
                cond("local_variable", 3, 4, comp="<="),
                cond("system_variable", "room_id", 9, comp="<"),
                cond("common_event", 7, 1),
                cond("item", 4, "own"),
                cond("touch_state", "pressed", True),
                cond("key_state", {"type": "action", "state": "triggered"}, True),
                cond("special", [1, "x"], "demo"),
            ],
            "matchType": "or",
        }, [[cmd("wait", {"time": 30, "timeValueType": "constant"})], None]),
        cmd("loop", {"type": "range", "name": "tbl", "startValueType": "variable", "start": 1,
                     "endValueType": "local_variable", "end": 10, "endIncluded": True,
                     "listIdValueType": "arg_variable", "listId": 6, "conditions": [],
                     "matchType": "and", "currentValueType": "local_variable", "current": 2, "delta": -1},
            [[cmd("break"), None, cmd("continue")]]),
        cmd("group", {"name": "g"}),
        cmd("label", {"name": "top"}),
        cmd("goto", {"label": "top"}),
        cmd("call_event", {"eventId": 3, "pageIndex": 1, "eventIdValueType": "variable",
                           "pageIndexValueType": "constant", "args": call_args,
                           "returns": [{"idType": "variable", "id": 8}], "callType": "blocking_main"}),
        cmd("call_common_event", {"eventId": 2, "args": [], "returns": None, "callType": "nonblocking_new"}),
        cmd("return", {"values": [{"valueType": "local_variable", "value": 5}]}),
        cmd("wait_if", {"conditions": [cond("switch", 1, True)], "matchType": "and"}),
        cmd("show_balloon", {"eventId": 1, "eventIdValueType": "constant", "pictureId": 2,
                             "pictureIdValueType": "variable", "content": UUID_A, "balloonType": "think",
                             "messageStyleIdValueType": "constant", "messageStyleId": 4,
                             "coordinateType": "map", "posValueType": "variable", "x": 10, "y": -20,
                             "anchorX": 0.5, "anchorY": 1.0}),
        cmd("show_message", {"eventId": 7, "eventIdValueType": "local_variable", "pictureId": 0,
                             "pictureIdValueType": "constant", "content": UUID_B_TEXT, "background": "banner",
                             "positionType": "bottom", "textAlign": "right",
                             "messageStyleIdValueType": "variable", "messageStyleId": 3, "unused": "skipped"}),
        cmd("show_choices", {"choices": [UUID_A, UUID_B_TEXT],
                             "conditions": [{"visible": cond("switch", 9, True), "checked": None}],
                             "cancelable": True}, [[], [cmd("game_clear", {"ignored": 1})]]),
        cmd("set_switch", {"id": 4096, "idType": "ref", "value": True, "internal": False}),
        cmd("set_self_switch", {"id": 9, "value": True}),
        cmd("set_variable", {"value": 7, "valueType": "constant", "id": 2, "idType": "", "op": "+",
                             "internal": True}),
        cmd("set_variable", {"id": 3, "idType": "local_val", "op": "=", "valueType": "random",
                             "value": {"begin": 1, "end": 6}, "internal": False}),
        cmd("set_variable", {"id": 4, "idType": "group", "op": "*", "valueType": "system",
                             "value": "current_input_device_pointing", "internal": False}),
        cmd("set_variable", {"id": 5, "idType": "ref", "op": "=", "valueType": "table",
                             "value": {"type": "variable", "name": "items", "id": 3, "attr": "price"},
                             "internal": False}),
        cmd("clear_variables", {"mode": "include", "groups": [1, 2]}),
        cmd("clear_switches", {"mode": "exclude", "groups": [3]}),
        cmd("save_permanent", {"variableId": 11, "permanentVariableId": 2}),
        cmd("load_permanent", {"variableId": 12, "permanentVariableId": 3}),
        cmd("goto_title", {"save": True}),
        cmd("autosave", {"enabled": True}),
        cmd("header_control", {"enabled": False}),
        cmd("player_control", {"enabled": True}),
        cmd("back_button_menu_enabled", {"enabled": True}),
        cmd("player_speed", {"value": 6}),
        cmd("control_hint", {"id": 3, "type": "complete"}),
        cmd("unlock_achievement", {"key": "ACH_1"}),
        cmd("show_ads", {"type": "rewarded", "forceAds": True}),
        cmd("open_link", {"type": "url", "data": "https://example.org/"}),
        cmd("send_analytics", {"eventName": "level_done"}),
        cmd("show_minigame", {"id": 1, "reqScore": 250}),
        cmd("vibrate", {"type": "strong"}),
        cmd("special", {"content": "{\"name\":\"shake_start_game_button\"}"}),
        cmd("add_item", {"id": 5, "idValueType": "variable"}),
        cmd("remove_item", {"id": 6, "idValueType": "constant"}),
        cmd("replace_item", {"id": 7, "replaceIds": [8, 9]}),
        cmd("show_item", {"id": 10, "idValueType": "local_variable"}),
        cmd("show_inventory", {"group": 2, "wait": True, "cancelable": True, "skipCommands": True}),
        cmd("list_push_back", {"listIdValueType": "variable", "listId": 1,
                               "args": [{"key": "hp", "valueType": "constant", "value": 100}]}),
        cmd("list_pop_back", {"listIdValueType": "constant", "listId": 2,
                              "returns": [{"key": "hp", "valueType": "local_variable", "value": 4}]}),
        cmd("list_size", {"listIdValueType": "constant", "listId": 3, "returnValueType": "variable",
                          "return": 20}),
        cmd("list_get", {"listIdValueType": "constant", "listId": 4, "indexValueType": "variable", "index": 2,
                         "returns": []}),
        cmd("list_insert", {"listIdValueType": "constant", "listId": 5, "indexValueType": "constant",
                            "index": 0, "args": [{"key": "k", "valueType": "variable", "value": 3}]}),
        cmd("list_set", {"listIdValueType": "constant", "listId": 6, "indexValueType": "constant", "index": 1,
                         "args": []}),
        cmd("list_delete", {"listIdValueType": "local_variable", "listId": 7, "indexValueType": "constant",
                            "index": 3}),
        cmd("list_sort", {"listIdValueType": "constant", "listId": 8,
                          "sortConditions": [{"key": "hp", "order": "desc"}]}),
        cmd("list_find_index", {"listIdValueType": "constant", "listId": 9,
                                "matchConditions": [{"key": "id", "valueType": "constant", "value": 42}],
                                "returnValueType": "local_variable", "return": 1}),
        cmd("list_shuffle", {"listIdValueType": "constant", "listId": 10}),
        cmd("list_clear", {"listIdValueType": "constant", "listId": 11}),
        # Keys in another order than the writer's, with no "isFolded".
        {"branches": None, "args": {"timeValueType": "variable", "time": 65536}, "name": "wait"},
        # Integers past the int32 range (uint 32, int 64 and uint 64 forms), and
        # uint 64 values above the int64 range, which wrap to negative ones.
        cmd("set_variable", {"id": 2**31, "idType": "", "op": "=", "valueType": "constant",
                             "value": 3000000000, "internal": False}),
        cmd("set_variable", {"id": 1, "idType": "", "op": "-", "valueType": "constant",
                             "value": 2**64 - 5, "internal": False}),
        cmd("if", {"conditions": [cond("variable", 2**40, -2**31 - 1, comp="<")], "matchType": "and"}),
        cmd("replace_item", {"id": 2**63 - 1, "replaceIds": [2**32, -2**63, 2**63 + 1]}),
        cmd("wait", {"time": 2**31, "timeValueType": "constant"}),
    ]


def main():
    packed_file.write_or_check(__doc__, "commands", commands)


if __name__ == "__main__":
    main()
