// Reads arbitrary bytes as a saved iterator; what loads must move without
// fault and save and load again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fatal.h"
#include "internal/commanditerator/commanditerator.h"
#include "internal/commanditerator/iterator_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using commanditerator::CommandIterator;
  easymsgpack::Reader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  CommandIterator it;
  if (!it.DecodeMsgpack(reader)) return 0;
  commanditerator::itertest::FakeGame game;
  game.tables["t"] = {1, 2};
  try {
    for (int move = 0; move < 64 && !it.IsTerminated(); ++move) {
      const data::Command& command = it.Command();
      base::Result<> moved = command.Branches.empty() ? it.Advance(game) : it.Choose(move % 2, game);
      if (!moved) break;
    }
  } catch (const base::Panic& panic) {
    // Entering branches deeper than positions hold is the one stop a tree can give.
    if (std::string(panic.message()) != "commanditerator: too deep indent: maximum indentation is 32") std::abort();
  }
  easymsgpack::Writer writer;
  if (!it.EncodeMsgpack(writer)) std::abort();
  CommandIterator again;
  easymsgpack::Reader reread(writer.bytes());
  if (!again.DecodeMsgpack(reread)) std::abort();
  return 0;
}
