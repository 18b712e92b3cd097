#include "internal/interpreter/iterator_context.h"

#include "internal/data/uuid.h"

namespace interpreter {

base::Result<int64_t> IteratorContext::ArgNumberVariableValue(int64_t interpreter_id, int64_t index) {
  if (!Own(interpreter_id)) return game_.Interpreters.ArgNumberVariableValue(interpreter_id, index);
  return variables_->ArgNumberVariableValue(index);
}

base::Result<std::string> IteratorContext::ArgStringVariableValue(int64_t interpreter_id, int64_t index) {
  if (!Own(interpreter_id)) return game_.Interpreters.ArgStringVariableValue(interpreter_id, index);
  return variables_->ArgStringVariableValue(index);
}

base::Result<data::UUID> IteratorContext::ArgLocalizedStringVariableValue(int64_t interpreter_id, int64_t index) {
  if (!Own(interpreter_id)) return game_.Interpreters.ArgLocalizedStringVariableValue(interpreter_id, index);
  return variables_->ArgUUIDVariableValue(index);
}

base::Result<int64_t> IteratorContext::LocalNumberVariableValue(int64_t interpreter_id, int64_t index) {
  if (!Own(interpreter_id)) return game_.Interpreters.LocalNumberVariableValue(interpreter_id, index);
  return variables_->LocalNumberVariableValue(index);
}

base::Result<> IteratorContext::SetLocalNumberVariableValue(int64_t interpreter_id, int64_t index, int64_t value) {
  if (!Own(interpreter_id)) return game_.Targets.SetLocalNumberVariableValue(interpreter_id, index, value);
  return variables_->SetLocalNumberVariableValue(index, value);
}

}  // namespace interpreter
