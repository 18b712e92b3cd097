// What the saved-form fuzz target checks on every input, shared with the
// test that replays the saved inputs of testdata/fuzz/. Any input may fail
// to read as switches and variables, items or hints; none may crash, and
// what reads must be stable: written and read again, it writes the same
// bytes. Whatever reads is also used a little (lists walked, sorted and
// searched, every self switch read), as a loaded game would.
#pragma once

#include <string>
#include <string_view>

#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/variables/variables.h"

namespace gamestate::fuzzing {

template <class T>
std::string Written(const T& record) {
  easymsgpack::Writer writer;
  if (!record.EncodeMsgpack(writer)) return "";
  return writer.Take();
}

// Empty when the record of type T fails to read from `input`, or reads,
// writes, reads again and writes the same bytes.
template <class T>
std::string CheckStable(std::string_view input, std::string_view what, T& first) {
  easymsgpack::Reader reader(input);
  if (!first.DecodeMsgpack(reader)) return "";
  const std::string written = Written(first);
  if (written.empty()) return std::string(what) + " read but does not write";
  T second;
  easymsgpack::Reader again(written);
  if (base::Result<> read = second.DecodeMsgpack(again); !read) {
    return std::string(what) + " written does not read back: " + read.error().Message();
  }
  if (Written(second) != written) return std::string(what) + " changes on its way back";
  return "";
}

inline void UseVariables(variables::Variables& v) {
  for (int64_t list = 0; list < 4; ++list) {
    for (int64_t i = -1; i <= v.ListSize(list); ++i) (void)v.ListGet(list, i, "k");
    (void)v.ListSort(list, {{"k", "asc"}, {"j", "desc"}});
    (void)v.ListFindIndex(list, {{"k", 1}});
    (void)v.ListSet(list, 0, "k", 1);
    (void)v.ListPopBack(list);
  }
  for (int64_t id = -1; id <= variables::SelfSwitchCount; ++id) (void)v.SelfSwitchValue(1, 2, 3, id);
  (void)v.SwitchValue(3);
  (void)v.VariableValue(3);
}

inline std::string CheckSavedForms(std::string_view input) {
  variables::Variables v;
  items::Items inventory;
  hints::Hints h;
  for (std::string failure : {CheckStable(input, "variables", v), CheckStable(input, "items", inventory),
                              CheckStable(input, "hints", h)}) {
    if (!failure.empty()) return failure;
  }
  UseVariables(v);
  inventory.SetLastItemIfNeeded();
  (void)inventory.ItemNum();
  (void)h.ActiveHintID();
  h.ReadHint(h.ActiveHintID());
  return "";
}

}  // namespace gamestate::fuzzing
