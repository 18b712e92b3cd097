/*
 * Routes variable access by interpreter ID. An ID equal to the caller's is answered from the
 * record behind `variables_`; another ID goes on to the game together with its index.
 */
#include "internal/interpreter/iterator_context.h"

#include "internal/data/uuid.h"

namespace interpreter {

base::Result<int64_t> IteratorContext::ArgNumberVariableValue(int64_t interpreterID, int64_t index) {
  if (!Own(interpreterID)) return game_.Interpreters.ArgNumberVariableValue(interpreterID, index);
  return variables_->ArgNumberVariableValue(index);
}

base::Result<std::string> IteratorContext::ArgStringVariableValue(int64_t interpreterID, int64_t index) {
  if (!Own(interpreterID)) return game_.Interpreters.ArgStringVariableValue(interpreterID, index);
  return variables_->ArgStringVariableValue(index);
}

base::Result<data::UUID> IteratorContext::ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) {
  if (!Own(interpreterID)) return game_.Interpreters.ArgLocalizedStringVariableValue(interpreterID, index);
  return variables_->ArgUUIDVariableValue(index);
}

base::Result<int64_t> IteratorContext::LocalNumberVariableValue(int64_t interpreterID, int64_t index) {
  if (!Own(interpreterID)) return game_.Interpreters.LocalNumberVariableValue(interpreterID, index);
  return variables_->LocalNumberVariableValue(index);
}

base::Result<> IteratorContext::SetLocalNumberVariableValue(int64_t interpreterID, int64_t index, int64_t value) {
  // Reads of other interpreters go through the game's Interpreters role, but this write goes
  // through Targets. For the own record, an index out of range comes back as the record's error.
  if (!Own(interpreterID)) return game_.Targets.SetLocalNumberVariableValue(interpreterID, index, value);
  return variables_->SetLocalNumberVariableValue(index, value);
}

}  // namespace interpreter
