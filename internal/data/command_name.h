// CommandName: the 103 event commands. Files hold the wire names (the
// lower-case texts below); the numbers, which have gaps at 46, 53 and 54,
// exist only in memory.
#pragma once

#include <string_view>

#include "internal/data/command_args.h"
#include "internal/easymsgpack/codec.h"

namespace data {

enum CommandName : int {
  CommandNameNop = 0,
  CommandNameMemo = 1,
  CommandNameIf = 2,
  CommandNameLoop = 3,
  CommandNameBreak = 4,
  CommandNameContinue = 5,
  CommandNameGroup = 6,
  CommandNameLabel = 7,
  CommandNameGoto = 8,
  CommandNameCallEvent = 9,
  CommandNameCallCommonEvent = 10,
  CommandNameReturn = 11,
  CommandNameEraseEvent = 12,
  CommandNameWait = 13,
  CommandNameWaitIf = 14,
  CommandNameShowBalloon = 15,
  CommandNameShowMessage = 16,
  CommandNameShowHint = 17,
  CommandNameShowChoices = 18,
  CommandNameSetSwitch = 19,
  CommandNameSetSelfSwitch = 20,
  CommandNameSetVariable = 21,
  CommandNameClearVariables = 22,
  CommandNameClearSwitches = 23,
  CommandNameClearSelfSwitches = 24,
  CommandNameSavePermanent = 25,
  CommandNameLoadPermanent = 26,
  CommandNameTransfer = 27,
  CommandNameSetRoute = 28,
  CommandNameFadeScreen = 29,
  CommandNameTintScreen = 30,
  CommandNameShake = 31,
  CommandNamePlaySE = 32,
  CommandNamePlayBGM = 33,
  CommandNameStopBGM = 34,
  CommandNameSave = 35,
  CommandNameGotoTitle = 36,
  CommandNameAutoSave = 37,
  CommandNameGameClear = 38,
  CommandNameHeaderControl = 39,
  CommandNamePlayerControl = 40,
  CommandNameBackButtonMenuEnabled = 41,
  CommandNamePlayerSpeed = 42,
  CommandNameCancelTouchMove = 43,
  CommandNameWeather = 44,
  CommandNameControlHint = 45,
  CommandNameUnlockAchievement = 47,
  CommandNameShowAds = 48,
  CommandNameOpenLink = 49,
  CommandNameShare = 50,
  CommandNameRequestReview = 51,
  CommandNameSendAnalytics = 52,
  CommandNameShowMinigame = 55,
  CommandNameVibrate = 56,
  CommandNameMoveCamera = 57,
  CommandNameAddItem = 58,
  CommandNameRemoveItem = 59,
  CommandNameReplaceItem = 60,
  CommandNameShowItem = 61,
  CommandNameHideItem = 62,
  CommandNameShowInventory = 63,
  CommandNameHideInventory = 64,
  CommandNameShowPicture = 65,
  CommandNameShowTextPicture = 66,
  CommandNameErasePicture = 67,
  CommandNameMovePicture = 68,
  CommandNameScalePicture = 69,
  CommandNameRotatePicture = 70,
  CommandNameFadePicture = 71,
  CommandNameTintPicture = 72,
  CommandNameChangePictureImage = 73,
  CommandNameChangePictureText = 74,
  CommandNameChangeBackground = 75,
  CommandNameChangeForeground = 76,
  CommandNamePlayAnimation = 77,
  CommandNameEraseAnimation = 78,
  CommandNameMoveAnimation = 79,
  CommandNameScaleAnimation = 80,
  CommandNameRotateAnimation = 81,
  CommandNameFadeAnimation = 82,
  CommandNameTintAnimation = 83,
  CommandNameChangeAnimationSpeed = 84,
  CommandNameListPushBack = 85,
  CommandNameListPopBack = 86,
  CommandNameListSize = 87,
  CommandNameListGet = 88,
  CommandNameListInsert = 89,
  CommandNameListSet = 90,
  CommandNameListDelete = 91,
  CommandNameListSort = 92,
  CommandNameListFindIndex = 93,
  CommandNameListShuffle = 94,
  CommandNameListClear = 95,
  CommandNameMoveCharacter = 96,
  CommandNameTurnCharacter = 97,
  CommandNameRotateCharacter = 98,
  CommandNameSetCharacterProperty = 99,
  CommandNameSetCharacterImage = 100,
  CommandNameSetCharacterOpacity = 101,
  CommandNameSetCharacterTint = 102,
  CommandNameSpecial = 103,
  CommandNameFinishPlayerMovingByUserInput = 104,
  CommandNameExecEventHere = 105,
};
static_assert(CommandNameExecEventHere + 1 == kCommandNameLimit);

constexpr auto MsgpackEnumNames(CommandName) {
  return easymsgpack::Names<CommandName>(
      {
       {CommandNameNop, "nop"},
       {CommandNameMemo, "memo"},
       {CommandNameIf, "if"},
       {CommandNameLoop, "loop"},
       {CommandNameBreak, "break"},
       {CommandNameContinue, "continue"},
       {CommandNameGroup, "group"},
       {CommandNameLabel, "label"},
       {CommandNameGoto, "goto"},
       {CommandNameCallEvent, "call_event"},
       {CommandNameCallCommonEvent, "call_common_event"},
       {CommandNameReturn, "return"},
       {CommandNameEraseEvent, "erase_event"},
       {CommandNameWait, "wait"},
       {CommandNameWaitIf, "wait_if"},
       {CommandNameShowBalloon, "show_balloon"},
       {CommandNameShowMessage, "show_message"},
       {CommandNameShowHint, "show_hint"},
       {CommandNameShowChoices, "show_choices"},
       {CommandNameSetSwitch, "set_switch"},
       {CommandNameSetSelfSwitch, "set_self_switch"},
       {CommandNameSetVariable, "set_variable"},
       {CommandNameClearVariables, "clear_variables"},
       {CommandNameClearSwitches, "clear_switches"},
       {CommandNameClearSelfSwitches, "clear_self_switches"},
       {CommandNameSavePermanent, "save_permanent"},
       {CommandNameLoadPermanent, "load_permanent"},
       {CommandNameTransfer, "transfer"},
       {CommandNameSetRoute, "set_route"},
       {CommandNameFadeScreen, "fade_screen"},
       {CommandNameTintScreen, "tint_screen"},
       {CommandNameShake, "shake"},
       {CommandNamePlaySE, "play_se"},
       {CommandNamePlayBGM, "play_bgm"},
       {CommandNameStopBGM, "stop_bgm"},
       {CommandNameSave, "save"},
       {CommandNameGotoTitle, "goto_title"},
       {CommandNameAutoSave, "autosave"},
       {CommandNameGameClear, "game_clear"},
       {CommandNameHeaderControl, "header_control"},
       {CommandNamePlayerControl, "player_control"},
       {CommandNameBackButtonMenuEnabled, "back_button_menu_enabled"},
       {CommandNamePlayerSpeed, "player_speed"},
       {CommandNameCancelTouchMove, "cancel_touch_move"},
       {CommandNameWeather, "weather"},
       {CommandNameControlHint, "control_hint"},
       {CommandNameUnlockAchievement, "unlock_achievement"},
       {CommandNameShowAds, "show_ads"},
       {CommandNameOpenLink, "open_link"},
       {CommandNameShare, "share"},
       {CommandNameRequestReview, "request_review"},
       {CommandNameSendAnalytics, "send_analytics"},
       {CommandNameShowMinigame, "show_minigame"},
       {CommandNameVibrate, "vibrate"},
       {CommandNameMoveCamera, "move_camera"},
       {CommandNameAddItem, "add_item"},
       {CommandNameRemoveItem, "remove_item"},
       {CommandNameReplaceItem, "replace_item"},
       {CommandNameShowItem, "show_item"},
       {CommandNameHideItem, "hide_item"},
       {CommandNameShowInventory, "show_inventory"},
       {CommandNameHideInventory, "hide_inventory"},
       {CommandNameShowPicture, "show_picture"},
       {CommandNameShowTextPicture, "show_text_picture"},
       {CommandNameErasePicture, "erase_picture"},
       {CommandNameMovePicture, "move_picture"},
       {CommandNameScalePicture, "scale_picture"},
       {CommandNameRotatePicture, "rotate_picture"},
       {CommandNameFadePicture, "fade_picture"},
       {CommandNameTintPicture, "tint_picture"},
       {CommandNameChangePictureImage, "change_picture_image"},
       {CommandNameChangePictureText, "change_picture_text"},
       {CommandNameChangeBackground, "change_background"},
       {CommandNameChangeForeground, "change_foreground"},
       {CommandNamePlayAnimation, "play_animation"},
       {CommandNameEraseAnimation, "erase_animation"},
       {CommandNameMoveAnimation, "move_animation"},
       {CommandNameScaleAnimation, "scale_animation"},
       {CommandNameRotateAnimation, "rotate_animation"},
       {CommandNameFadeAnimation, "fade_animation"},
       {CommandNameTintAnimation, "tint_animation"},
       {CommandNameChangeAnimationSpeed, "change_animation_speed"},
       {CommandNameListPushBack, "list_push_back"},
       {CommandNameListPopBack, "list_pop_back"},
       {CommandNameListSize, "list_size"},
       {CommandNameListGet, "list_get"},
       {CommandNameListInsert, "list_insert"},
       {CommandNameListSet, "list_set"},
       {CommandNameListDelete, "list_delete"},
       {CommandNameListSort, "list_sort"},
       {CommandNameListFindIndex, "list_find_index"},
       {CommandNameListShuffle, "list_shuffle"},
       {CommandNameListClear, "list_clear"},
       {CommandNameMoveCharacter, "move_character"},
       {CommandNameTurnCharacter, "turn_character"},
       {CommandNameRotateCharacter, "rotate_character"},
       {CommandNameSetCharacterProperty, "set_character_property"},
       {CommandNameSetCharacterImage, "set_character_image"},
       {CommandNameSetCharacterOpacity, "set_character_opacity"},
       {CommandNameSetCharacterTint, "set_character_tint"},
       {CommandNameSpecial, "special"},
       {CommandNameFinishPlayerMovingByUserInput, "finish_player_moving_by_user_input"},
       {CommandNameExecEventHere, "exec_event_here"},
      },
      "data: unexpected command name: %q", "data: unexpected command name: %d");
}

// The wire name; empty for a number outside the table.
constexpr std::string_view CommandNameText(CommandName name) {
  for (const auto& entry : MsgpackEnumNames(name).entries) {
    if (entry.value == name) return entry.name;
  }
  return {};
}

// The fourteen commands without an argument record.
constexpr bool CommandHasNoArgs(CommandName name) {
  switch (name) {
    case CommandNameNop:
    case CommandNameBreak:
    case CommandNameContinue:
    case CommandNameEraseEvent:
    case CommandNameShowHint:
    case CommandNameClearSelfSwitches:
    case CommandNameSave:
    case CommandNameGameClear:
    case CommandNameCancelTouchMove:
    case CommandNameRequestReview:
    case CommandNameHideItem:
    case CommandNameHideInventory:
    case CommandNameFinishPlayerMovingByUserInput:
    case CommandNameExecEventHere:
      return true;
    default:
      return false;
  }
}

}  // namespace data
