#include "internal/data/message_args.h"

#include "internal/data/command_family.h"

namespace data {

base::Result<> CommandArgsShowMessage::Normalize() {
  if (TextAlign.empty() || TextAlign == "left") {
    TextAlign = "start";
  } else if (TextAlign == "right") {
    TextAlign = "end";
  } else if (TextAlign != "start" && TextAlign != "center" && TextAlign != "end") {
    return base::Fail("data: invalid text align: %q", TextAlign);
  }
  return {};
}

}  // namespace data

DATA_DEFINE_COMMAND_FAMILY(Message);

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowBalloon);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowMessage);
EASYMSGPACK_DEFINE_RECORD(data::ChoiceCondition);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowChoices);
