// What the project fuzz target checks on every input, shared with the test
// that runs it on known inputs. Any input may fail to read; none may crash.
// A project that reads must decode each of its maps and events the same way
// every time it is asked (failure or success), and write each map and event
// back as the bytes it was cut from.
#pragma once

#include <string>
#include <string_view>

#include "internal/data/project.h"
#include "internal/easymsgpack/codec.h"

namespace data::fuzzing {

// An empty text, or what went wrong.
template <class Lazy>
std::string CheckLazy(const Lazy& lazy, std::string_view what) {
  const bool first = lazy.EnsureDecoded().has_value();
  if (lazy.EnsureDecoded().has_value() != first || lazy.IsDecoded() != first) {
    return std::string(what) + " decodes differently when asked again";
  }
  base::Result<std::string> written = easymsgpack::Marshal(lazy);
  if (!written) return std::string(what) + " does not write back";
  Lazy again;
  base::Result<std::string> rewritten;
  if (easymsgpack::Unmarshal(*written, again)) rewritten = easymsgpack::Marshal(again);
  if (!rewritten || *rewritten != *written) {
    return std::string(what) + " changes on its way back";
  }
  return "";
}

inline std::string CheckProjectDecoding(std::string_view input) {
  Project project;
  if (!ReadProject(input, project) || !project.Game) return "";
  for (const auto& map : project.Game->Maps) {
    if (!map) continue;
    if (std::string failure = CheckLazy(*map, "a map"); !failure.empty()) return failure;
    if (!map->IsDecoded()) continue;
    for (const auto& room : map->Rooms()) {
      if (!room) continue;
      for (const auto& event : room->Events) {
        if (!event) continue;
        if (std::string failure = CheckLazy(*event, "an event"); !failure.empty()) return failure;
      }
    }
  }
  return "";
}

}  // namespace data::fuzzing
