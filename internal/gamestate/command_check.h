// The check of the commands a saved interpreter carries against the game,
// before the saved game is resumed: each command's row of the command table
// (command_table.h) states its check, which takes the command's record and
// what the record names resolve in (world::SavedReferences), and answers an
// error naming what is missing. What a record fixes is checked (a room, an
// image, a tween's kind, the index of the variable a value is read from);
// what a variable holds at run time is not known here, and a command that
// reads such a value refuses a bad one itself when it runs.
//
//   const CommandCheck check{refs, mapID, roomID, eventID};
//   if (base::Result<> checked = CheckCommands(check, commands); !checked) ...
//   // "command 2,0,1 (transfer): map 1 has no room 999"
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/data/command.h"
#include "internal/data/file_value.h"
#include "internal/data/value_types.h"

namespace data {
struct Condition;
}  // namespace data

namespace easymsgpack {
class Value;
}  // namespace easymsgpack

namespace world {
class SavedReferences;
}  // namespace world

namespace gamestate {

// What a checked command's names resolve in, and the map, room and event of
// the interpreter that carries it (where a transfer, a call or a character
// command acts).
struct CommandCheck {
  const world::SavedReferences& Refs;
  int64_t MapID = 0;
  int64_t RoomID = 0;
  int64_t EventID = 0;
};

// Checks every command of the list, and of each command's branches, by its
// row; the failure names the first command that fails by its position in
// the list ("2,0,1": the second command of the first branch of the third)
// and its name.
base::Result<> CheckCommands(const CommandCheck& check, const data::CommandList& commands);

// What the rows' checks share.
namespace check {

// A number by its value type: a variable it is read from is one the game
// can have.
base::Result<> Value(data::ValueType type, int64_t value);
// A place a result is stored at by its return-variable type ("none",
// "variable", "local_variable"), as the store checks it.
base::Result<> ReturnPlace(std::string_view type, int64_t id);
base::Result<> ReturnPlaces(const std::vector<data::ReturnVariable>& places);
// A course of `time` ticks along the tween kind (an unknown kind runs no
// course but one of 0 ticks).
base::Result<> Course(int64_t time, std::string_view tweenType);
// Conditions under a match type, each as the game tests it.
base::Result<> Conditions(const std::vector<data::Condition>& conditions, std::string_view matchType);
base::Result<> Condition(const data::Condition& condition);
// The name the record fixes: its constant, null where a table cell or a
// string argument gives it at run time.
const std::string* FixedName(data::FileValueType type, const data::FileValue& value);
// The image a fixed name names below `folder` ("pictures"), as the draw
// finds it: by the name without its size suffix and attribute (pictures and
// characters) or by the name as given (the room's frame strips); the empty
// name names none.
enum class ImageNaming { WithoutSuffix, AsGiven };
base::Result<> Image(const CommandCheck& check, std::string_view folder, data::FileValueType type,
                     const data::FileValue& value, ImageNaming naming = ImageNaming::WithoutSuffix);
// What an erase command removes by its selection type: the id of "single",
// the first and last ids of "multi", each read by the value type.
base::Result<> Selection(const easymsgpack::Value& ids, data::ValueType type, std::string_view selectType);
// One of `known`.
base::Result<> OneOf(std::string_view what, std::string_view value, std::initializer_list<std::string_view> known);

}  // namespace check
}  // namespace gamestate
