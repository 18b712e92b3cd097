#include "internal/interpreter/services.h"

#include <algorithm>
#include <limits>

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/value.h"

namespace interpreter {

base::Result<bool> MeetsCondition(Game& game, const Context& context, const std::vector<data::Condition>& conditions,
                                  std::string_view match_type) {
  if (!match_type.empty() && conditions.empty()) {
    return base::Fail("gamestate: meetsCondition cannot take zero condition");
  }
  for (const data::Condition& condition : conditions) {
    base::Result<bool> met = game.MeetsCondition(condition, context);
    if (!met) return base::Fail(met.error());
    if (match_type == "or") {
      if (*met) return true;
    } else if (!*met) {
      return false;
    }
  }
  return match_type == "and" || match_type.empty();
}

std::string FileValue(int64_t interpreter_id, Game& game, data::FileValueType type, const data::FileValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return {};
  switch (type) {
    case data::FileValueTypeConstant: {
      const std::string* name = std::get_if<std::string>(&value);
      return name != nullptr ? *name : std::string();
    }
    case data::FileValueTypeTable: {
      const data::TableValueArgs* reference = std::get_if<data::TableValueArgs>(&value);
      if (reference == nullptr) return {};
      // A cell that holds no text names no file.
      const easymsgpack::Value cell = game.InterfaceToTableValue(interpreter_id, *reference);
      const std::string* text = cell.Get<std::string>();
      return text != nullptr ? *text : std::string();
    }
    case data::FileValueTypeArgVariable: {
      const int64_t* index = std::get_if<int64_t>(&value);
      return index != nullptr ? game.ArgStringVariableValue(interpreter_id, *index) : std::string();
    }
  }
  base::Fatalf("gamestate: fileValue: undefined valueType: %d", static_cast<int>(type));
}

namespace {

base::Result<int64_t> SelectedID(Game& game, int64_t interpreter_id, const easymsgpack::Value& value,
                                 data::ValueType value_type) {
  const auto [number, ok] = easymsgpack::InterfaceToInt(value);
  if (!ok) return base::Fail("gamestate: %s must be integer but not", data::ValueText(value));
  return game.ValueByValueType(interpreter_id, value_type, number);
}

}  // namespace

base::Result<> RemoveEntity(Game& game, int64_t interpreter_id, Remover& remover, const easymsgpack::Value& selection,
                            data::ValueType value_type, std::string_view selection_type) {
  if (selection_type == "all") {
    remover.RemoveAll();
  } else if (selection_type == "single") {
    base::Result<int64_t> id = SelectedID(game, interpreter_id, selection, value_type);
    if (!id) return base::Fail(id.error());
    remover.Remove(*id);
  } else if (selection_type == "multi") {
    const easymsgpack::Value::Array* range = selection.Get<easymsgpack::Value::Array>();
    if (range == nullptr || range->size() < 2) {
      return base::Fail("gamestate: multi selection needs a first and a last id: %s", data::ValueText(selection));
    }
    base::Result<int64_t> first = SelectedID(game, interpreter_id, (*range)[0], value_type);
    if (!first) return base::Fail(first.error());
    base::Result<int64_t> last = SelectedID(game, interpreter_id, (*range)[1], value_type);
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
