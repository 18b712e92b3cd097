// Argument records of the commands that move the player between rooms, give
// characters routes, moves, turns and looks, move the camera and change the
// screen: transfer, set_route, move_character, turn_character,
// rotate_character, set_character_opacity, set_character_tint, move_camera,
// fade_screen, tint_screen, shake, weather.
//
// All are read and written generically by their fields, in the order
// declared. Texts of the string enumerations (TweenType: "linear", "easeIn",
// "easeOut", "easeInEaseOut"; "" eases linearly) are taken as they come; the
// consumer decides what an unlisted text does. Time counts frames; Wait makes
// the command wait until the change has run its Time.
#pragma once

#include <string>

#include "internal/data/command.h"
#include "internal/data/motion.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

struct CommandArgsTransfer {
  data::ValueType ValueType = ValueTypeConstant;  // source of RoomID, X and Y
  int64_t RoomID = 0;  // a room of the current map
  int64_t X = 0;       // the player's new tile
  int64_t Y = 0;
  data::Dir Dir = DirUp;  // the player's new direction; DirNone keeps it
  // TransferTransitionType: "none" (no fade), "white" (through white); any
  // other text fades through black.
  easymsgpack::Text Transition;

  friend bool operator==(const CommandArgsTransfer&, const CommandArgsTransfer&) = default;
};

struct CommandArgsSetRoute {
  int64_t EventID = 0;  // the character's event; a constant 0 is the running event
  data::ValueType EventIDValueType = ValueTypeConstant;
  bool Repeat = false;  // start over at the end
  bool Skip = false;    // skip a step that cannot be made
  bool Wait = false;    // wait until the route ends
  // When false, starting the route ends the other routes that commands gave
  // the same character, unless it is the player.
  bool Internal = false;
  CommandList Commands;  // the steps, run as a command list of their own

  // The steps by content.
  friend bool operator==(const CommandArgsSetRoute& a, const CommandArgsSetRoute& b) {
    return a.EventID == b.EventID && a.EventIDValueType == b.EventIDValueType && a.Repeat == b.Repeat &&
           a.Skip == b.Skip && a.Wait == b.Wait && a.Internal == b.Internal && SameCommands(a.Commands, b.Commands);
  }
};

struct CommandArgsMoveCharacter {
  // MoveCharacterType: "teleport", "direction", "forward", "backward",
  // "random", "toward", "against" or "target".
  easymsgpack::Text Type;
  data::Dir Dir = DirUp;  // the direction of "direction"
  int64_t Distance = 0;  // tiles
  int64_t X = 0;         // the destination of "target" and "teleport"
  int64_t Y = 0;
  data::ValueType ValueType = ValueTypeConstant;  // source of X and Y
  bool IgnoreCharacters = false;   // the path search ignores other characters
  bool AllowDiagonalMove = false;  // the path search may step diagonally

  friend bool operator==(const CommandArgsMoveCharacter&, const CommandArgsMoveCharacter&) = default;
};

struct CommandArgsTurnCharacter {
  // TurnCharacterType: "direction" (to the direction Value), "toward" (face the
  // character of event Value), "against" (turn away from it); any other text
  // is taken as "direction".
  easymsgpack::Text Type;
  data::ValueType ValueType = ValueTypeConstant;  // source of Value
  int64_t Value = 0;  // a Dir or an event id, by Type

  friend bool operator==(const CommandArgsTurnCharacter&, const CommandArgsTurnCharacter&) = default;
};

struct CommandArgsRotateCharacter {
  int64_t Angle = 0;  // 0, 90, 180 or 270: quarter turns clockwise from the current direction

  friend bool operator==(const CommandArgsRotateCharacter&, const CommandArgsRotateCharacter&) = default;
};

struct CommandArgsSetCharacterOpacity {
  int64_t Opacity = 0;  // 0 to 255
  int64_t Time = 0;
  bool Wait = false;

  friend bool operator==(const CommandArgsSetCharacterOpacity&, const CommandArgsSetCharacterOpacity&) = default;
};

// Tint channels are divided by 255.
struct CommandArgsSetCharacterTint {
  int64_t Red = 0;
  int64_t Green = 0;
  int64_t Blue = 0;
  int64_t Gray = 0;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const CommandArgsSetCharacterTint&, const CommandArgsSetCharacterTint&) = default;
};

struct CommandArgsMoveCamera {
  easymsgpack::Text TargetType;  // CameraTargetType: "map" (a point), "character" or "animation_node"
  data::ValueType TargetIDValueType = ValueTypeConstant;
  int64_t TargetID = 0;        // the character's event (0: the running event) or the animation
  easymsgpack::Text TargetName;  // the animation node
  data::ValueType PosValueType = ValueTypeConstant;
  int64_t X = 0;  // the point of "map"
  int64_t Y = 0;
  // For "map": where on the screen the point comes to lie, as fractions of
  // the screen size (0.5 is the centre).
  double CenterX = 0;
  double CenterY = 0;
  bool Follow = false;  // keep following the character or node
  // MoveCameraValueType: "time" (MoveValue is frames) or "speed".
  easymsgpack::Text MoveValueType;
  int64_t MoveValue = 0;
  easymsgpack::Text TweenType;
  bool Wait = false;

  friend bool operator==(const CommandArgsMoveCamera&, const CommandArgsMoveCamera&) = default;
};

// The fade colour and its strength.
struct CommandArgsFadeScreen {
  int64_t Red = 0;
  int64_t Green = 0;
  int64_t Blue = 0;
  int64_t Opacity = 0;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const CommandArgsFadeScreen&, const CommandArgsFadeScreen&) = default;
};

// Tint channels are divided by 255.
struct CommandArgsTintScreen {
  int64_t Red = 0;
  int64_t Green = 0;
  int64_t Blue = 0;
  int64_t Gray = 0;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const CommandArgsTintScreen&, const CommandArgsTintScreen&) = default;
};

struct CommandArgsShake {
  int64_t Power = 0;
  int64_t Speed = 0;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text Direction;  // ShakeDirection: "vertical", or horizontal for any other text

  friend bool operator==(const CommandArgsShake&, const CommandArgsShake&) = default;
};

struct CommandArgsWeather {
  easymsgpack::Text Type;  // WeatherType: "rain", "snow"; any other text shows no weather

  friend bool operator==(const CommandArgsWeather&, const CommandArgsWeather&) = default;
};

}  // namespace data

// Compiled once, in character_screen_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsTransfer);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSetRoute);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsMoveCharacter);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsTurnCharacter);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsRotateCharacter);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSetCharacterOpacity);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSetCharacterTint);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsMoveCamera);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsFadeScreen);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsTintScreen);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShake);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsWeather);
