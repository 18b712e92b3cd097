/*
 * Resolves what commands refer to indirectly: file names, the ids of entities to remove and
 * message styles. Values pass through the roles handed in, and errors from a lookup are returned
 * to the caller. A value of the wrong kind yields an empty file name, but is an error when an id
 * is needed.
 */
#include "internal/interpreter/services.h"

#include <limits>

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/value.h"
#include "internal/world/rules.h"

namespace interpreter {

base::Result<std::string> FileValue(world::Tables& tables, world::InterpreterVariables& interpreters,
                                    int64_t interpreterID, data::FileValueType type, const data::FileValue& value) {
  // Tested before the type, so an unset value gives an empty name whatever `type` says.
  if (std::holds_alternative<std::monostate>(value)) return std::string();
  switch (type) {
    case data::FileValueTypeConstant: {
      const std::string* name = std::get_if<std::string>(&value);
      return name != nullptr ? *name : std::string();
    }
    case data::FileValueTypeTable: {
      const data::TableValueArgs* reference = std::get_if<data::TableValueArgs>(&value);
      if (reference == nullptr) return std::string();
      base::Result<easymsgpack::Value> cell = tables.InterfaceToTableValue(interpreterID, *reference);
      if (!cell) return base::Fail(cell.error());
      // A cell that holds no text names no file.
      const std::string* text = cell->Get<std::string>();
      return text != nullptr ? *text : std::string();
    }
    case data::FileValueTypeArgVariable: {
      const int64_t* index = std::get_if<int64_t>(&value);
      if (index == nullptr) return std::string();
      return interpreters.ArgStringVariableValue(interpreterID, *index);
    }
  }
  // Each case above returns, so this is reached only by a number that is none of the enumerators.
  base::Fatalf("gamestate: fileValue: undefined valueType: %d", static_cast<int>(type));
}

namespace {

// Converts first and resolves second: -2.7 becomes -2, which is then the id itself or, for a
// variable type, the variable to read the id from.
base::Result<int64_t> SelectedID(world::Values& values, world::InterpreterVariables& interpreters,
                                 int64_t interpreterID, const easymsgpack::Value& value, data::ValueType valueType) {
  const auto [number, ok] = easymsgpack::InterfaceToInt(value);
  if (!ok) return base::Fail("gamestate: %s must be integer but not", data::ValueText(value));
  return world::ValueByValueType(values, interpreters, interpreterID, valueType, number);
}

}  // namespace

base::Result<> RemoveEntity(world::Values& values, world::InterpreterVariables& interpreters, int64_t interpreterID,
                            world::Remover& remover, const easymsgpack::Value& selection, data::ValueType valueType,
                            std::string_view selectionType) {
  if (selectionType == "all") {
    remover.RemoveAll();
  } else if (selectionType == "single") {
    base::Result<int64_t> id = SelectedID(values, interpreters, interpreterID, selection, valueType);
    if (!id) return base::Fail(id.error());
    remover.Remove(*id);
  } else if (selectionType == "multi") {
    const easymsgpack::Value::Array* range = selection.Get<easymsgpack::Value::Array>();
    if (range == nullptr || range->size() < 2) {
      return base::Fail("gamestate: multi selection needs a first and a last id: %s", data::ValueText(selection));
    }
    // Both ends are resolved before anything is removed, so a bad last id leaves the entities as
    // they were. With variables 1 and 2 holding 5 and 6, the pair [1, 2] removes ids 5 to 6.
    // Elements after the second are ignored.
    base::Result<int64_t> first = SelectedID(values, interpreters, interpreterID, (*range)[0], valueType);
    if (!first) return base::Fail(first.error());
    base::Result<int64_t> last = SelectedID(values, interpreters, interpreterID, (*range)[1], valueType);
    if (!last) return base::Fail(last.error());
    // Removing an id that is not in use changes nothing, and a range read
    // from variables may be vast: only the ids in use are visited.
    for (int64_t id : remover.IDsIn(*first, *last)) remover.Remove(id);
  }
  // A selection type that matches none of the three also ends here, as a success that removes
  // nothing.
  return {};
}

std::shared_ptr<const data::MessageStyle> FindMessageStyle(const data::Game& project, int64_t id) {
  // Ids beyond int are mapped to 0 before the cast; 4294967298 would otherwise typically wrap to 2
  // and find the wrong style.
  const bool fits = id > 0 && id <= std::numeric_limits<int>::max();
  return project.MessageStyleOrDefault(fits ? static_cast<int>(id) : 0);
}

}  // namespace interpreter
