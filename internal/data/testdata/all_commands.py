#!/usr/bin/python3
"""One command of every one of the 103 names, packed by python3-msgpack.

  all_commands.py write DIR   packs the command list below into DIR/all_commands.msgpack
  all_commands.py check DIR   packs it again and compares with the committed file

all_commands_test.cpp reads the file: every command must read without error
and, written again and read back, give an equal command. The argument maps
are spelled out here independently of the C++ readers; the picture, sound,
character, map, screen and tween records come in several forms (file names
as constants, table cells and argument ids; keys in unusual orders; integers
in the widths python3-msgpack picks: positive fixint, uint 8 to uint 32,
negative fixint, int 8 to int 32; floats as float 64; text ids as 16 bytes
and as 36-character text). Run with Debian's python3-msgpack: /usr/bin/python3.
"""

import sys

# packed_file sits beside this script: leave no bytecode among the test data.
sys.dont_write_bytecode = True

import packed_file  # noqa: E402

UUID_BIN = bytes(range(16))
UUID_TEXT = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"
CELL = {"type": "variable", "name": "images", "id": 70000, "attr": "file"}


def cmd(name, args=None, branches=None):
    return {"name": name, "args": args, "branches": branches if branches is not None else [], "isFolded": False}


def picture_common(**over):
    m = {"idValueType": "constant", "id": 3, "originX": -1.0, "originY": 0.5, "posValueType": "variable",
         "x": 300, "y": -40, "zValueType": "local_variable", "z": 2, "scaleX": 150, "scaleY": 100,
         "angle": -90, "opacity": 255, "coordinateType": "screen", "anchorX": 0.25, "anchorY": 1.0,
         "blendType": "add", "touchable": True}
    m.update(over)
    return m


def flow_commands():
    return [
        cmd("nop"),
        cmd("memo", {"content": "note", "log": True}),
        cmd("if", {"conditions": [{"type": "switch", "id": 5, "comp": "==", "valueType": "constant",
                                   "value": True}], "matchType": "and"},
            [[cmd("break")], [cmd("continue")]]),
        cmd("loop", {"type": "range", "startValueType": "constant", "start": 1, "endValueType": "variable",
                     "end": 9, "endIncluded": True, "currentValueType": "local_variable", "current": 2,
                     "delta": 1}),
        cmd("break"),
        cmd("continue"),
        cmd("group", {"name": "g"}),
        cmd("label", {"name": "top"}),
        cmd("goto", {"label": "top"}),
        cmd("call_event", {"eventId": 3, "pageIndex": 0, "eventIdValueType": "constant",
                           "pageIndexValueType": "constant",
                           "args": [{"valueType": "constant", "value": 1, "argType": "number", "argId": 1}],
                           "returns": [{"idType": "variable", "id": 4}], "callType": "blocking_main"}),
        cmd("call_common_event", {"eventId": 2, "args": [], "returns": [], "callType": "nonblocking_new"}),
        cmd("return", {"values": [{"valueType": "constant", "value": 1}]}),
        cmd("erase_event"),
        cmd("wait", {"time": 60, "timeValueType": "constant"}),
        cmd("wait_if", {"conditions": [], "matchType": "or"}),
        cmd("show_balloon", {"eventId": 1, "content": UUID_BIN, "balloonType": "shout", "anchorX": 0.5}),
        cmd("show_message", {"eventId": 0, "content": UUID_TEXT, "textAlign": "center"}),
        cmd("show_hint"),
        cmd("show_choices", {"choices": [UUID_BIN], "conditions": None, "cancelable": False}, [[]]),
        cmd("set_switch", {"id": 1, "idType": "", "value": True, "internal": False}),
        cmd("set_self_switch", {"id": 0, "value": True}),
        cmd("set_variable", {"id": 2, "idType": "", "op": "=", "valueType": "constant", "value": -5,
                             "internal": False}),
        cmd("clear_variables", {"mode": "all", "groups": []}),
        cmd("clear_switches", {"mode": "include", "groups": [1]}),
        cmd("clear_self_switches"),
        cmd("save_permanent", {"variableId": 1, "permanentVariableId": 2}),
        cmd("load_permanent", {"variableId": 3, "permanentVariableId": 4}),
    ]


def map_and_screen_commands():
    return [
        cmd("transfer", {"valueType": "variable", "roomId": 12, "x": 5, "y": 300, "dir": -1,
                         "transition": "white"}),
        cmd("set_route", {"eventId": 0, "eventIdValueType": "constant", "repeat": True, "skip": True,
                          "wait": False, "internal": False, "commands": [
                              cmd("move_character", {"type": "forward", "distance": 2}),
                              cmd("set_character_property", {"value": 4.0, "type": "speed"}),
                              None,
                              cmd("set_route", {"eventId": 2, "commands": [cmd("rotate_character",
                                                                                 {"angle": 270})]}),
                          ]}),
        cmd("fade_screen", {"red": 255, "green": 0, "blue": 128, "opacity": 200, "time": 30, "wait": True,
                            "tweenType": "easeIn"}),
        cmd("tint_screen", {"red": -255, "green": 40, "blue": 0, "gray": 255, "time": 0, "wait": False,
                            "tweenType": ""}),
        cmd("shake", {"power": 5, "speed": 9, "time": 70000, "wait": True, "direction": "vertical"}),
        cmd("weather", {"type": "snow"}),
        cmd("move_camera", {"targetType": "map", "targetIdValueType": "constant", "targetId": 0,
                            "targetName": "", "posValueType": "variable", "x": 40, "y": 50, "centerX": 0.5,
                            "centerY": 0.25, "follow": False, "moveValueType": "time", "moveValue": 90,
                            "tweenType": "easeInEaseOut", "wait": True}),
        cmd("move_character", {"type": "target", "dir": 2, "distance": 0, "x": 9, "y": 10,
                               "valueType": "local_variable", "ignoreCharacters": True,
                               "allowDiagonalMove": True}),
        cmd("turn_character", {"type": "toward", "valueType": "constant", "value": 4}),
        cmd("rotate_character", {"angle": 90}),
        cmd("set_character_opacity", {"opacity": 128, "time": 20, "wait": True}),
        cmd("set_character_tint", {"red": 10, "green": -20, "blue": 30, "gray": 0, "time": 15, "wait": False,
                                   "tweenType": "linear", "ignored": [1, 2]}),
    ]


def sound_and_platform_commands():
    return [
        cmd("play_se", {"nameValueType": "constant", "name": "door", "volume": 80}),
        cmd("play_bgm", {"name": CELL, "nameValueType": "table", "volume": 100, "fadeTime": 60}),
        cmd("stop_bgm", {"fadeTime": 120}),
        cmd("save"),
        cmd("goto_title", {"save": False}),
        cmd("autosave", {"enabled": False}),
        cmd("game_clear"),
        cmd("header_control", {"enabled": True}),
        cmd("player_control", {"enabled": False}),
        cmd("back_button_menu_enabled", {"enabled": False}),
        cmd("player_speed", {"value": 3}),
        cmd("cancel_touch_move"),
        cmd("control_hint", {"id": 1, "type": "start"}),
        cmd("unlock_achievement", {"key": "A"}),
        cmd("show_ads", {"type": "interstitial", "forceAds": False}),
        cmd("open_link", {"type": "show_credit", "data": "true"}),
        cmd("share", {"imageOverlay": CELL, "imageOverlayValueType": "table", "textID": UUID_TEXT,
                      "imageValueType": "constant", "image": "shot"}),
        cmd("request_review"),
        cmd("send_analytics", {"eventName": "e"}),
        cmd("show_minigame", {"id": 2, "reqScore": 10}),
        cmd("vibrate", {"type": "weak"}),
        cmd("add_item", {"id": 1, "idValueType": "constant"}),
        cmd("remove_item", {"id": 2, "idValueType": "variable"}),
        cmd("replace_item", {"id": 3, "replaceIds": [4]}),
        cmd("show_item", {"id": 5, "idValueType": "constant"}),
        cmd("hide_item"),
        cmd("show_inventory", {"group": 0, "wait": False, "cancelable": False, "skipCommands": False}),
        cmd("hide_inventory"),
        cmd("special", {"content": "{\"name\":\"disable_new_game_button\"}"}),
        cmd("finish_player_moving_by_user_input"),
        cmd("exec_event_here"),
    ]


def picture_commands():
    return [
        cmd("show_picture", dict(picture_common(), imageValueType="table", image=CELL,
                                 shader={"name": "wave"}, animationSpeed=5, priority="bottom",
                                 widthValueType="variable", width=64, heightValueType="constant",
                                 height=48, renderMode="nine_patch_scale", text="old", sourceType=1)),
        cmd("show_text_picture", dict(reversed(list(dict(
            picture_common(coordinateType="map", blendType="normal", touchable=False),
            text=UUID_TEXT, speakerEventId=4, speakerEventIdValueType="variable", speakerPictureId=0,
            speakerPictureIdValueType="constant", messageStyleId=2, messageStyleIdValueType="local_variable",
            usesMessageStyle=True, controlledByInput=True, waitForCompletion=False).items())))),
        cmd("erase_picture", {"id": [3, 70000], "idValueType": "variable", "selectType": "multi"}),
        cmd("move_picture", {"id": 3, "idValueType": "constant", "x": -300, "y": 20, "movePosType": "relative",
                             "posValueType": "constant", "time": 45, "wait": True, "tweenType": "easeOut"}),
        cmd("scale_picture", {"id": 3, "idValueType": "constant", "scaleX": 200, "scaleY": 50,
                              "scaleValueType": "variable", "time": 10, "wait": False, "tweenType": "easeIn"}),
        cmd("rotate_picture", {"id": 3, "idValueType": "constant", "angle": 720, "angleValueType": "constant",
                               "time": 60, "wait": True, "tweenType": "linear"}),
        cmd("fade_picture", {"id": 3, "idValueType": "local_variable", "opacity": 0,
                             "opacityValueType": "constant", "time": 30, "wait": True, "tweenType": ""}),
        cmd("tint_picture", {"id": 3, "idValueType": "constant", "red": 0, "green": 0, "blue": 0,
                             "gray": -255, "time": 1, "wait": False, "tweenType": "linear"}),
        cmd("change_picture_image", {"imageValueType": "arg_variable", "image": 2, "idValueType": "variable",
                                     "id": 7}),
        cmd("change_picture_text", {"id": 4, "idValueType": "constant", "text": UUID_BIN}),
        cmd("change_background", {"imageValueType": "constant", "image": "sky"}),
        cmd("change_foreground", {"imageValueType": "table", "image": CELL}),
        cmd("play_animation", {"speedValueType": "variable", "speed": 150, "wait": True, "playType": "oneshot",
                               "priority": "origin",
                               "target": {"type": "animation_node", "id": 2, "name": "hand", "attach": True},
                               "origin": {"type": "character", "id": 0},
                               "animation": "explosion", "animationValueType": "constant", "id": 0,
                               "idValueType": "constant"}),
        cmd("erase_animation", {"id": 200, "idValueType": "constant", "selectType": "single"}),
        cmd("move_animation", {"id": 1, "idValueType": "constant", "x": 10, "y": -10,
                               "posValueType": "variable", "time": 5, "wait": False, "tweenType": "easeOut"}),
        cmd("scale_animation", {"id": 1, "idValueType": "constant", "scaleX": 100, "scaleY": 100,
                                "scaleValueType": "constant", "time": 0, "wait": False, "tweenType": ""}),
        cmd("rotate_animation", {"id": 1, "idValueType": "constant", "angle": -45,
                                 "angleValueType": "constant", "time": 8, "wait": True,
                                 "tweenType": "easeInEaseOut"}),
        cmd("fade_animation", {"id": 1, "idValueType": "constant", "opacity": 64,
                               "opacityValueType": "variable", "time": 8, "wait": True, "tweenType": "linear"}),
        cmd("tint_animation", {"id": 1, "idValueType": "constant", "red": 255, "green": 255, "blue": 255,
                               "gray": 0, "time": 12, "wait": False, "tweenType": "easeIn"}),
        cmd("change_animation_speed", {"id": 1, "idValueType": "constant", "speed": 50,
                                       "speedValueType": "constant", "time": 30, "wait": True,
                                       "tweenType": "linear"}),
    ]


def list_and_character_commands():
    return [
        cmd("list_push_back", {"listIdValueType": "constant", "listId": 1,
                               "args": [{"key": "k", "valueType": "constant", "value": 1}]}),
        cmd("list_pop_back", {"listIdValueType": "constant", "listId": 1, "returns": []}),
        cmd("list_size", {"listIdValueType": "constant", "listId": 1, "returnValueType": "variable",
                          "return": 3}),
        cmd("list_get", {"listIdValueType": "constant", "listId": 1, "indexValueType": "constant",
                         "index": 0, "returns": []}),
        cmd("list_insert", {"listIdValueType": "constant", "listId": 1, "indexValueType": "constant",
                            "index": 0, "args": []}),
        cmd("list_set", {"listIdValueType": "constant", "listId": 1, "indexValueType": "constant",
                         "index": 0, "args": []}),
        cmd("list_delete", {"listIdValueType": "constant", "listId": 1, "indexValueType": "constant",
                            "index": 0}),
        cmd("list_sort", {"listIdValueType": "constant", "listId": 1, "sortConditions": []}),
        cmd("list_find_index", {"listIdValueType": "constant", "listId": 1, "matchConditions": [],
                                "returnValueType": "variable", "return": 2}),
        cmd("list_shuffle", {"listIdValueType": "constant", "listId": 1}),
        cmd("list_clear", {"listIdValueType": "constant", "listId": 1}),
        cmd("set_character_property", {"type": "visibility", "value": False}),
        cmd("set_character_image", {"useFrameAndDir": False, "image": "hero", "imageValueType": "constant",
                                    "frame": 2, "dir": 3, "imageType": "character"}),
    ]


def commands():
    return (flow_commands() + map_and_screen_commands() + sound_and_platform_commands() + picture_commands()
            + list_and_character_commands())


def main():
    packed_file.write_or_check(__doc__, "all_commands", commands)


if __name__ == "__main__":
    main()
