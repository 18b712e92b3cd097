// Argument records of messages and choices: show_balloon, show_message,
// show_choices. All are read and written generically by their fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/data/condition.h"
#include "internal/data/uuid.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

struct CommandArgsShowBalloon {
  // The two value types side by side fill one 8-byte word.
  int64_t EventID = 0;  // the speaking character's event
  data::ValueType EventIDValueType = ValueTypeConstant;
  data::ValueType PictureIDValueType = ValueTypeConstant;
  int64_t PictureID = 0;  // the speaking picture
  UUID ContentID;
  easymsgpack::Text BalloonType;  // "normal", "think" or "shout"
  data::ValueType MessageStyleIDValueType = ValueTypeConstant;
  int64_t MessageStyleID = 0;
  easymsgpack::Text CoordinateType;  // BalloonCoordinateType: "character", "map" or "screen"
  data::ValueType PosValueType = ValueTypeConstant;
  int64_t X = 0;
  int64_t Y = 0;
  double AnchorX = 0;
  double AnchorY = 0;

  friend bool operator==(const CommandArgsShowBalloon&, const CommandArgsShowBalloon&) = default;
};

struct CommandArgsShowMessage {
  // The two value types side by side fill one 8-byte word.
  int64_t EventID = 0;  // the speaking character's event
  data::ValueType EventIDValueType = ValueTypeConstant;
  data::ValueType PictureIDValueType = ValueTypeConstant;
  int64_t PictureID = 0;  // the speaking picture
  UUID ContentID;
  easymsgpack::Text Background;    // MessageBackground: "dim", "banner" or "transparent"
  easymsgpack::Text PositionType;  // MessagePositionType: "auto", "top", "middle" or "bottom"
  easymsgpack::Text TextAlign;     // "start", "center" or "end" once read (see Normalize)
  data::ValueType MessageStyleIDValueType = ValueTypeConstant;
  int64_t MessageStyleID = 0;

  // Run after reading: "" and "left" become "start", "right" becomes
  // "end"; any text but "start", "center" and "end" fails with
  // "data: invalid text align: %s".
  base::Result<> Normalize();

  friend bool operator==(const CommandArgsShowMessage&, const CommandArgsShowMessage&) = default;
};

// The conditions of one answer of show_choices.
struct ChoiceCondition {
  std::optional<Condition> Visible;  // the answer is offered only while it holds; null: always
  std::optional<Condition> Checked;  // the answer is marked while it holds; null: never

  friend bool operator==(const ChoiceCondition&, const ChoiceCondition&) = default;
};

struct CommandArgsShowChoices {
  std::vector<UUID> ChoiceIDs;              // the answer texts, one per branch
  std::vector<ChoiceCondition> Conditions;  // per answer; may be shorter (answers beyond: offered, unmarked)
  bool Cancelable = false;

  friend bool operator==(const CommandArgsShowChoices&, const CommandArgsShowChoices&) = default;
};

}  // namespace data

// Compiled once, in message_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowBalloon);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowMessage);
EASYMSGPACK_EXTERN_RECORD(data::ChoiceCondition);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowChoices);
