// What the command fuzz target checks on every input, shared with the test
// that replays the saved inputs of testdata/fuzz/. Any input may fail to
// read; none may crash, and what reads must be stable: written and read
// again, it writes the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/data/command.h"
#include "internal/data/condition.h"
#include "internal/easymsgpack/codec.h"

namespace data::fuzzing {

// An empty text when the record of type T either fails to read from
// `input` or reads, writes, reads again and writes the same bytes.
template <class T>
std::string CheckStable(std::string_view input, std::string_view what) {
  T first;
  if (!easymsgpack::Unmarshal(input, first)) return "";
  base::Result<std::string> written = easymsgpack::Marshal(first);
  if (!written) return std::string(what) + " read but does not write: " + written.error().Message();
  T second;
  if (base::Result<> read = easymsgpack::Unmarshal(*written, second); !read) {
    return std::string(what) + " written does not read back: " + read.error().Message();
  }
  base::Result<std::string> rewritten = easymsgpack::Marshal(second);
  if (!rewritten || *rewritten != *written) return std::string(what) + " changes on its way back";
  return "";
}

inline std::string CheckDecoding(std::string_view input) {
  for (std::string failure : {CheckStable<CommandList>(input, "a command list"),
                              CheckStable<Command>(input, "a command"), CheckStable<Condition>(input, "a condition")}) {
    if (!failure.empty()) return failure;
  }
  return "";
}

}  // namespace data::fuzzing
