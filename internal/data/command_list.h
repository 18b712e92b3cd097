// The event commands, one row each, in one table that makes the CommandName
// enum and its wire names (command_name.h), the list of commands without an
// argument record and each family's registration (command_family.h):
//
//   X(number, Name, "wire_name", Record, Family)
//
// - number: the command's number in memory (gaps at 46, 53 and 54); files
//   hold only the wire name.
// - Name: the enumerator CommandName<Name>.
// - Record: the argument record CommandArgs<Record>; NoArgs where the command
//   has none.
// - Family: the file that declares and registers the record: Flow is
//   flow_args.h/.cpp, SwitchPermanent switch_permanent_args.h/.cpp, and so on
//   (the family's name in lower case with underscores, then "_args");
//   NoArgs where the command has no record.
//
// Adding a command is adding its row (and its record to the family's header).
#pragma once

// clang-format off
#define DATA_COMMANDS(X)                                                                                                  \
  X(0,   Nop,                           "nop",                                NoArgs,               NoArgs)               \
  X(1,   Memo,                          "memo",                               Memo,                 Flow)                 \
  X(2,   If,                            "if",                                 If,                   Flow)                 \
  X(3,   Loop,                          "loop",                               Loop,                 Flow)                 \
  X(4,   Break,                         "break",                              NoArgs,               NoArgs)               \
  X(5,   Continue,                      "continue",                           NoArgs,               NoArgs)               \
  X(6,   Group,                         "group",                              Group,                Flow)                 \
  X(7,   Label,                         "label",                              Label,                Flow)                 \
  X(8,   Goto,                          "goto",                               Goto,                 Flow)                 \
  X(9,   CallEvent,                     "call_event",                         CallEvent,            Flow)                 \
  X(10,  CallCommonEvent,               "call_common_event",                  CallCommonEvent,      Flow)                 \
  X(11,  Return,                        "return",                             Return,               Flow)                 \
  X(12,  EraseEvent,                    "erase_event",                        NoArgs,               NoArgs)               \
  X(13,  Wait,                          "wait",                               Wait,                 Flow)                 \
  X(14,  WaitIf,                        "wait_if",                            WaitIf,               Flow)                 \
  X(15,  ShowBalloon,                   "show_balloon",                       ShowBalloon,          Message)              \
  X(16,  ShowMessage,                   "show_message",                       ShowMessage,          Message)              \
  X(17,  ShowHint,                      "show_hint",                          NoArgs,               NoArgs)               \
  X(18,  ShowChoices,                   "show_choices",                       ShowChoices,          Message)              \
  X(19,  SetSwitch,                     "set_switch",                         SetSwitch,            SwitchPermanent)      \
  X(20,  SetSelfSwitch,                 "set_self_switch",                    SetSelfSwitch,        SwitchPermanent)      \
  X(21,  SetVariable,                   "set_variable",                       SetVariable,          SetVariable)          \
  X(22,  ClearVariables,                "clear_variables",                    ClearVariables,       SwitchPermanent)      \
  X(23,  ClearSwitches,                 "clear_switches",                     ClearVariables,       SwitchPermanent)      \
  X(24,  ClearSelfSwitches,             "clear_self_switches",                NoArgs,               NoArgs)               \
  X(25,  SavePermanent,                 "save_permanent",                     SavePermanent,        SwitchPermanent)      \
  X(26,  LoadPermanent,                 "load_permanent",                     LoadPermanent,        SwitchPermanent)      \
  X(27,  Transfer,                      "transfer",                           Transfer,             CharacterScreen)      \
  X(28,  SetRoute,                      "set_route",                          SetRoute,             CharacterScreen)      \
  X(29,  FadeScreen,                    "fade_screen",                        FadeScreen,           CharacterScreen)      \
  X(30,  TintScreen,                    "tint_screen",                        TintScreen,           CharacterScreen)      \
  X(31,  Shake,                         "shake",                              Shake,                CharacterScreen)      \
  X(32,  PlaySE,                        "play_se",                            PlaySE,               SoundShareCharacter)  \
  X(33,  PlayBGM,                       "play_bgm",                           PlayBGM,              SoundShareCharacter)  \
  X(34,  StopBGM,                       "stop_bgm",                           StopBGM,              SoundShareCharacter)  \
  X(35,  Save,                          "save",                               NoArgs,               NoArgs)               \
  X(36,  GotoTitle,                     "goto_title",                         GotoTitle,            GamePlatform)         \
  X(37,  AutoSave,                      "autosave",                           AutoSave,             GamePlatform)         \
  X(38,  GameClear,                     "game_clear",                         NoArgs,               NoArgs)               \
  X(39,  HeaderControl,                 "header_control",                     HeaderControl,        GamePlatform)         \
  X(40,  PlayerControl,                 "player_control",                     PlayerControl,        GamePlatform)         \
  X(41,  BackButtonMenuEnabled,         "back_button_menu_enabled",           BackButtonMenuEnabled,GamePlatform)         \
  X(42,  PlayerSpeed,                   "player_speed",                       PlayerSpeed,          GamePlatform)         \
  X(43,  CancelTouchMove,               "cancel_touch_move",                  NoArgs,               NoArgs)               \
  X(44,  Weather,                       "weather",                            Weather,              CharacterScreen)      \
  X(45,  ControlHint,                   "control_hint",                       ControlHint,          GamePlatform)         \
  X(47,  UnlockAchievement,             "unlock_achievement",                 UnlockAchievement,    GamePlatform)         \
  X(48,  ShowAds,                       "show_ads",                           ShowAds,              GamePlatform)         \
  X(49,  OpenLink,                      "open_link",                          OpenLink,             GamePlatform)         \
  X(50,  Share,                         "share",                              Share,                SoundShareCharacter)  \
  X(51,  RequestReview,                 "request_review",                     NoArgs,               NoArgs)               \
  X(52,  SendAnalytics,                 "send_analytics",                     SendAnalytics,        GamePlatform)         \
  X(55,  ShowMinigame,                  "show_minigame",                      ShowMinigame,         GamePlatform)         \
  X(56,  Vibrate,                       "vibrate",                            Vibrate,              GamePlatform)         \
  X(57,  MoveCamera,                    "move_camera",                        MoveCamera,           CharacterScreen)      \
  X(58,  AddItem,                       "add_item",                           AddItem,              Item)                 \
  X(59,  RemoveItem,                    "remove_item",                        RemoveItem,           Item)                 \
  X(60,  ReplaceItem,                   "replace_item",                       ReplaceItem,          Item)                 \
  X(61,  ShowItem,                      "show_item",                          ShowItem,             Item)                 \
  X(62,  HideItem,                      "hide_item",                          NoArgs,               NoArgs)               \
  X(63,  ShowInventory,                 "show_inventory",                     ShowInventory,        Item)                 \
  X(64,  HideInventory,                 "hide_inventory",                     NoArgs,               NoArgs)               \
  X(65,  ShowPicture,                   "show_picture",                       ShowPicture,          PictureAnimation)     \
  X(66,  ShowTextPicture,               "show_text_picture",                  ShowTextPicture,      PictureAnimation)     \
  X(67,  ErasePicture,                  "erase_picture",                      ErasePicture,         Tween)                \
  X(68,  MovePicture,                   "move_picture",                       MovePicture,          Tween)                \
  X(69,  ScalePicture,                  "scale_picture",                      ScalePicture,         Tween)                \
  X(70,  RotatePicture,                 "rotate_picture",                     RotatePicture,        Tween)                \
  X(71,  FadePicture,                   "fade_picture",                       FadePicture,          Tween)                \
  X(72,  TintPicture,                   "tint_picture",                       TintPicture,          Tween)                \
  X(73,  ChangePictureImage,            "change_picture_image",               ChangePictureImage,   PictureAnimation)     \
  X(74,  ChangePictureText,             "change_picture_text",                ChangePictureText,    Tween)                \
  X(75,  ChangeBackground,              "change_background",                  ChangeBackground,     PictureAnimation)     \
  X(76,  ChangeForeground,              "change_foreground",                  ChangeForeground,     PictureAnimation)     \
  X(77,  PlayAnimation,                 "play_animation",                     PlayAnimation,        PictureAnimation)     \
  X(78,  EraseAnimation,                "erase_animation",                    EraseAnimation,       Tween)                \
  X(79,  MoveAnimation,                 "move_animation",                     MoveAnimation,        Tween)                \
  X(80,  ScaleAnimation,                "scale_animation",                    ScaleAnimation,       Tween)                \
  X(81,  RotateAnimation,               "rotate_animation",                   RotateAnimation,      Tween)                \
  X(82,  FadeAnimation,                 "fade_animation",                     FadeAnimation,        Tween)                \
  X(83,  TintAnimation,                 "tint_animation",                     TintAnimation,        Tween)                \
  X(84,  ChangeAnimationSpeed,          "change_animation_speed",             ChangeAnimationSpeed, Tween)                \
  X(85,  ListPushBack,                  "list_push_back",                     ListPushBack,         List)                 \
  X(86,  ListPopBack,                   "list_pop_back",                      ListPopBack,          List)                 \
  X(87,  ListSize,                      "list_size",                          ListSize,             List)                 \
  X(88,  ListGet,                       "list_get",                           ListGet,              List)                 \
  X(89,  ListInsert,                    "list_insert",                        ListInsert,           List)                 \
  X(90,  ListSet,                       "list_set",                           ListSet,              List)                 \
  X(91,  ListDelete,                    "list_delete",                        ListDelete,           List)                 \
  X(92,  ListSort,                      "list_sort",                          ListSort,             List)                 \
  X(93,  ListFindIndex,                 "list_find_index",                    ListFindIndex,        List)                 \
  X(94,  ListShuffle,                   "list_shuffle",                       ListShuffle,          List)                 \
  X(95,  ListClear,                     "list_clear",                         ListClear,            List)                 \
  X(96,  MoveCharacter,                 "move_character",                     MoveCharacter,        CharacterScreen)      \
  X(97,  TurnCharacter,                 "turn_character",                     TurnCharacter,        CharacterScreen)      \
  X(98,  RotateCharacter,               "rotate_character",                   RotateCharacter,      CharacterScreen)      \
  X(99,  SetCharacterProperty,          "set_character_property",             SetCharacterProperty, SoundShareCharacter)  \
  X(100, SetCharacterImage,             "set_character_image",                SetCharacterImage,    SoundShareCharacter)  \
  X(101, SetCharacterOpacity,           "set_character_opacity",              SetCharacterOpacity,  CharacterScreen)      \
  X(102, SetCharacterTint,              "set_character_tint",                 SetCharacterTint,     CharacterScreen)      \
  X(103, Special,                       "special",                            Special,              GamePlatform)         \
  X(104, FinishPlayerMovingByUserInput, "finish_player_moving_by_user_input", NoArgs,               NoArgs)               \
  X(105, ExecEventHere,                 "exec_event_here",                    NoArgs,               NoArgs)

// The families with a record, in the order they are registered.
#define DATA_COMMAND_FAMILIES(X) \
  X(Flow)                        \
  X(Message)                     \
  X(SwitchPermanent)             \
  X(SetVariable)                 \
  X(GamePlatform)                \
  X(Item)                        \
  X(List)                        \
  X(PictureAnimation)            \
  X(SoundShareCharacter)         \
  X(CharacterScreen)             \
  X(Tween)
// clang-format on
