#include "internal/interpreter/services.h"

#include <algorithm>
#include <limits>

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/value.h"
#include "internal/world/rules.h"

namespace interpreter {

base::Result<std::string> FileValue(world::Tables& tables, world::InterpreterVariables& interpreters,
                                    int64_t interpreter_id, data::FileValueType type, const data::FileValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return std::string();
  switch (type) {
    case data::FileValueTypeConstant: {
      const std::string* name = std::get_if<std::string>(&value);
      return name != nullptr ? *name : std::string();
    }
    case data::FileValueTypeTable: {
      const data::TableValueArgs* reference = std::get_if<data::TableValueArgs>(&value);
      if (reference == nullptr) return std::string();
      base::Result<easymsgpack::Value> cell = tables.InterfaceToTableValue(interpreter_id, *reference);
      if (!cell) return base::Fail(cell.error());
      // A cell that holds no text names no file.
      const std::string* text = cell->Get<std::string>();
      return text != nullptr ? *text : std::string();
    }
    case data::FileValueTypeArgVariable: {
      const int64_t* index = std::get_if<int64_t>(&value);
      if (index == nullptr) return std::string();
      return interpreters.ArgStringVariableValue(interpreter_id, *index);
    }
  }
  base::Fatalf("gamestate: fileValue: undefined valueType: %d", static_cast<int>(type));
}

namespace {

base::Result<int64_t> SelectedID(world::Values& values, world::InterpreterVariables& interpreters,
                                 int64_t interpreter_id, const easymsgpack::Value& value, data::ValueType value_type) {
  const auto [number, ok] = easymsgpack::InterfaceToInt(value);
  if (!ok) return base::Fail("gamestate: %s must be integer but not", data::ValueText(value));
  return world::ValueByValueType(values, interpreters, interpreter_id, value_type, number);
}

}  // namespace

base::Result<> RemoveEntity(world::Values& values, world::InterpreterVariables& interpreters, int64_t interpreter_id,
                            world::Remover& remover, const easymsgpack::Value& selection, data::ValueType value_type,
                            std::string_view selection_type) {
  if (selection_type == "all") {
    remover.RemoveAll();
  } else if (selection_type == "single") {
    base::Result<int64_t> id = SelectedID(values, interpreters, interpreter_id, selection, value_type);
    if (!id) return base::Fail(id.error());
    remover.Remove(*id);
  } else if (selection_type == "multi") {
    const easymsgpack::Value::Array* range = selection.Get<easymsgpack::Value::Array>();
    if (range == nullptr || range->size() < 2) {
      return base::Fail("gamestate: multi selection needs a first and a last id: %s", data::ValueText(selection));
    }
    base::Result<int64_t> first = SelectedID(values, interpreters, interpreter_id, (*range)[0], value_type);
    if (!first) return base::Fail(first.error());
    base::Result<int64_t> last = SelectedID(values, interpreters, interpreter_id, (*range)[1], value_type);
    if (!last) return base::Fail(last.error());
    // Only ids that can be in use: a range read from variables may be vast.
    const int64_t from = std::max<int64_t>(*first, 0);
    const int64_t limit = remover.IDLimit();
    const int64_t to = limit <= 0 ? -1 : std::min(*last, limit - 1);
    for (int64_t id = from; id <= to; ++id) remover.Remove(id);
  }
  return {};
}

std::shared_ptr<const data::MessageStyle> FindMessageStyle(const data::Game& project, int64_t id) {
  const bool fits = id > 0 && id <= std::numeric_limits<int>::max();
  return project.MessageStyleOrDefault(fits ? static_cast<int>(id) : 0);
}

}  // namespace interpreter
