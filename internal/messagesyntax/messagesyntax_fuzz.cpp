// Parses arbitrary bytes as a message text: no fault, colour positions in
// order within the text, and no byte 255 left in the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/data/project.h"
#include "internal/messagesyntax/messagesyntax.h"

namespace {

class Values : public messagesyntax::GameStateValues {
 public:
  data::UUID ArgLocalizedStringVariableValue(int64_t, int64_t) override { return {}; }
  int64_t ArgNumberVariableValue(int64_t, int64_t index) override { return index * 3; }
  data::UUID ItemValueString(int64_t) override { return {}; }
  int64_t LocalNumberVariableValue(int64_t, int64_t index) override { return -index; }
  int64_t VariableValue(int64_t index) override { return index; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Table escapes stop the program on unknown tables by design; leave them out.
  if (text.find("t[") != std::string_view::npos || text.find("T[") != std::string_view::npos) return 0;
  static Values values;
  static const data::Game game;
  const messagesyntax::Parsed parsed = messagesyntax::NewParser(values, game, 1).ParseMessageSyntax(text);
  if (parsed.colors.empty() || !parsed.colors[0].Default || parsed.colors[0].Position != 0) std::abort();
  for (size_t i = 1; i < parsed.colors.size(); ++i) {
    if (parsed.colors[i].Position < parsed.colors[i - 1].Position) std::abort();
    if (parsed.colors[i].Position > static_cast<int64_t>(parsed.text.size())) std::abort();
  }
  if (parsed.text.find('\xff') != std::string::npos) std::abort();
  return 0;
}
