// What the decoder fuzz target checks on every input, shared with the test
// that replays the saved inputs of testdata/fuzz/. Any input may fail to
// decode; none may crash, and what decodes must agree with itself:
// - the dynamic reader and Skip end at the same place;
// - a decoded tree writes back to bytes that read back to the same tree
//   (or that are refused by the memory budget alone: the budget follows the
//   input's size, and the written bytes can be fewer than the input, which
//   may carry bytes after the value or wider forms);
// - a decoded project record writes back to bytes that read back and write
//   the same bytes again; the lazy record keeps exactly the maps' bytes;
// - a hand-written key loop over the Decoder never reads past a failure.
#pragma once

#include <string>
#include <string_view>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/fixture_records.h"

namespace easymsgpack::fuzzing {

// True when a read failed only on the memory budget of its input's size.
inline bool OverMemoryBudget(const base::Error& error) {
  return error.Message().find("need more memory than a") != std::string::npos;
}

// An empty text when every check holds, else what went wrong.
inline std::string CheckDecoding(std::string_view input) {
  Reader dynamic(input);
  Value value;
  const bool value_read = ReadValue(dynamic, value).has_value();
  Reader skip(input);
  const bool skipped = skip.Skip().has_value();
  if (value_read && (!skipped || skip.offset() != dynamic.offset())) return "Skip disagrees with ReadValue";
  if (value_read) {
    base::Result<std::string> written = Marshal(value);
    if (!written) return "a decoded tree does not write";
    Value again;
    if (base::Result<> reread = Unmarshal(*written, again); !reread) {
      if (!OverMemoryBudget(reread.error())) return "a written tree does not read back";
    } else {
      base::Result<std::string> rewritten = Marshal(again);
      if (!rewritten || *rewritten != *written) return "a tree changes on its way back";
    }
  }

  fixture::Project project;
  if (Unmarshal(input, project)) {
    base::Result<std::string> written = Marshal(project);
    if (!written) return "a decoded project does not write";
    fixture::Project again;
    if (!Unmarshal(*written, again)) return "a written project does not read back";
    base::Result<std::string> rewritten = Marshal(again);
    if (!rewritten || *rewritten != *written) return "a project changes on its way back";
  }

  fixture::LazyProject lazy;
  if (Unmarshal(input, lazy)) {
    for (const fixture::LazyMap& map : lazy.maps) {
      if (map.raw.bytes.empty()) continue;
      Reader raw(map.raw.bytes);
      if (!raw.Skip() || raw.remaining() != 0) return "kept map bytes are not exactly one value";
      (void)map.Decode();
    }
  }

  Reader keyed(input);
  Decoder dec(keyed);
  const int n = dec.DecodeMapLen();
  size_t offset_at_failure = 0;
  bool failed = false;
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "i") {
      dec.DecodeInt64();
    } else if (key == "f") {
      dec.DecodeFloat64();
    } else if (key == "c") {
      fixture::Command command;
      dec.DecodeInterface(&command);
    } else if (!dec.SkipCodeIfNil()) {
      dec.Skip();
    }
    if (dec.Error() && !failed) {
      failed = true;
      offset_at_failure = keyed.offset();
    }
  }
  if (failed && keyed.offset() != offset_at_failure) return "the Decoder read on after its first failure";
  return "";
}

}  // namespace easymsgpack::fuzzing
