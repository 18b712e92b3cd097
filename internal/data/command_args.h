// CommandArgs: the argument record of an event command, held type-erased by
// `Command::Args` (command.h), and the table that picks the record type by
// the command's name when a command is read.
//
// Argument records are plain structs (CommandArgs + the command's name in
// camel case) declared in family headers: flow_args.h, message_args.h,
// switch_permanent_args.h, set_variable_args.h, game_platform_args.h,
// item_args.h, list_args.h, picture_animation_args.h,
// sound_share_character_args.h, character_screen_args.h, tween_args.h. A
// record is read and written either generically by its MsgpackFields table
// (codec.h) or, where its value forms depend on other keys, by its own
// `EncodeMsgpack(easymsgpack::Writer&) const` / `DecodeMsgpack(easymsgpack::
// Reader&)`. Every record has an `operator==` (deep: nested commands are
// compared by content). A record may also have `base::Result<> Normalize()`,
// run right after it was read (show_message's text alignment, show_picture's
// default priority).
//
// Consumers test what `Args` holds:
//   if (const auto* args = command.Args->As<CommandArgsShowMessage>()) ...
// As<T> needs only a declaration of T. Code that builds commands makes a
// holder with MakeCommandArgs (command_args_holder.h).
//
// Each record family fills its part of the table in its own file:
//   void RegisterFlowArgs(CommandArgsTable& table) {
//     AddCommandArgs<CommandArgsIf>(table, CommandNameIf);  // command_args_holder.h
//     ...
//   }
// CommandArgsRegistry() runs every Register function once, on first use.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "base/error.h"

namespace easymsgpack {
class Writer;
}  // namespace easymsgpack

namespace data {

// command_name.h
enum CommandName : int;
// One past the highest CommandName number.
inline constexpr int kCommandNameLimit = 106;

namespace detail {
// One object per record type; its address tells the types apart.
template <class T>
inline constexpr char kCommandArgsTag = 0;
}  // namespace detail

class CommandArgs {
 public:
  virtual ~CommandArgs() = default;

  // The record when it is a T, else null.
  template <class T>
  const T* As() const {
    return Tag() == &detail::kCommandArgsTag<T> ? static_cast<const T*>(Record()) : nullptr;
  }

  // The record as a MessagePack map (its own writer or its fields).
  virtual base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const = 0;
  // Same record type with equal fields.
  virtual bool Equals(const CommandArgs& other) const = 0;

 protected:
  virtual const void* Tag() const = 0;
  virtual const void* Record() const = 0;
};

// Builds a command's record from the MessagePack bytes of its "args" value
// (nil gives an all-zero record), read as nested `depth` levels deep (the
// depth of the command's reader: commands nest through the records of
// set_route too) and starting at `origin` of their file (failures name
// offsets in the file). Failures come back unchanged.
using CommandArgsDecoder = base::Result<std::shared_ptr<const CommandArgs>> (*)(std::string_view bytes, int depth,
                                                                                 size_t origin);

class CommandArgsTable {
 public:
  // Registering a name twice is a broken invariant (fatal).
  void Add(CommandName name, CommandArgsDecoder decoder);
  // Null when nothing is registered under the name.
  CommandArgsDecoder Find(CommandName name) const;

 private:
  std::array<CommandArgsDecoder, kCommandNameLimit> decoders_{};
};

// The table of every family, filled once (thread-safe) on first use.
const CommandArgsTable& CommandArgsRegistry();

// Record families. Each is defined in the .cpp of its header's name.
// flow_args.cpp: memo, if, loop, group, label, goto, call_event,
//   call_common_event, return, wait, wait_if.
void RegisterFlowArgs(CommandArgsTable& table);
// message_args.cpp: show_balloon, show_message, show_choices.
void RegisterMessageArgs(CommandArgsTable& table);
// switch_permanent_args.cpp: set_switch, set_self_switch, clear_variables,
//   clear_switches, save_permanent, load_permanent; set_variable_args.cpp:
//   set_variable.
void RegisterSwitchPermanentArgs(CommandArgsTable& table);
// game_platform_args.cpp: goto_title, autosave, header_control, player_control,
//   back_button_menu_enabled, player_speed, control_hint,
//   unlock_achievement, show_ads, open_link, send_analytics, show_minigame,
//   vibrate, special.
void RegisterGamePlatformArgs(CommandArgsTable& table);
// item_args.cpp: add_item, remove_item, replace_item, show_item,
//   show_inventory.
void RegisterItemArgs(CommandArgsTable& table);
// list_args.cpp: list_push_back ... list_clear.
void RegisterListArgs(CommandArgsTable& table);
// picture_animation_args.cpp: show_picture, show_text_picture, change_picture_image,
//   change_background, change_foreground, play_animation.
void RegisterPictureAnimationArgs(CommandArgsTable& table);
// sound_share_character_args.cpp: play_se, play_bgm, stop_bgm, share,
//   set_character_property, set_character_image.
void RegisterSoundShareCharacterArgs(CommandArgsTable& table);
// character_screen_args.cpp: transfer, set_route, move_character, turn_character,
//   rotate_character, set_character_opacity, set_character_tint,
//   move_camera, fade_screen, tint_screen, shake, weather.
void RegisterCharacterScreenArgs(CommandArgsTable& table);
// tween_args.cpp: erase_picture, move_picture, scale_picture,
//   rotate_picture, fade_picture, tint_picture, change_picture_text,
//   erase_animation, move_animation, scale_animation, rotate_animation,
//   fade_animation, tint_animation, change_animation_speed.
void RegisterTweenArgs(CommandArgsTable& table);

}  // namespace data
