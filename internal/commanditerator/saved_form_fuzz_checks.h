// Tests and fuzzing only: what must hold for any bytes read as a saved
// iterator. What loads moves without fault and saves and loads again; the
// stops a tree may give are the game's refusals of its data: entering
// branches deeper than a position holds, and a loop variable of a type that
// names no variable. Gives the failure, or "" when every check holds.
#pragma once

#include <string>
#include <string_view>

#include "base/fatal.h"
#include "internal/commanditerator/commanditerator.h"
#include "internal/commanditerator/iterator_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace commanditerator::fuzzing {

inline std::string CheckSavedForm(std::string_view bytes) {
  easymsgpack::Reader reader(bytes);
  CommandIterator it;
  if (!it.DecodeMsgpack(reader)) return "";
  itertest::FakeGame game;
  game.TableRecords["t"] = {1, 2};
  game.ConditionAnswers.assign(3, true);
  try {
    for (int move = 0; move < 64 && !it.IsTerminated(); ++move) {
      const data::Command& command = it.Command();
      base::Result<> moved = command.Branches.empty() ? it.Advance(game) : it.Choose(move % 2, game);
      if (!moved) break;
    }
  } catch (const base::Panic& panic) {
    const std::string& message = panic.message();
    if (message != "commanditerator: too deep indent: maximum indentation is 32" &&
        !message.starts_with("gamestate: SetValueByReturnVariableType: value cannot be set ")) {
      return "stop: " + message;
    }
  }
  easymsgpack::Writer writer;
  if (base::Result<> written = it.EncodeMsgpack(writer); !written) return "write: " + written.error().String();
  CommandIterator again;
  easymsgpack::Reader reread(writer.bytes());
  if (base::Result<> read = again.DecodeMsgpack(reread); !read) return "read again: " + read.error().String();
  if (!(again.Cursor() == it.Cursor()) || again.LoopRangeStates() != it.LoopRangeStates()) {
    return "read again: another iterator";
  }
  return "";
}

}  // namespace commanditerator::fuzzing
