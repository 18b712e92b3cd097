/*
 * Builds text ids and a text table for tests. The table is packed in its saved form in memory and
 * then decoded by its own reader.
 */
#include "internal/typingeffect/testing/scripted.h"

#include "base/fatal.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace typingeffect::testing {

data::UUID TextID(int n) {
  data::UUID::Bytes bytes{};
  // Only the low 8 bits of n are kept, so 0 and 256 both give the nil id.
  bytes[15] = static_cast<uint8_t>(n);
  return data::UUID(bytes);
}

void SetTexts(data::Game& game, const std::vector<Text>& texts) {
  // The translations of one id share one map entry, so they are gathered first and counted for its
  // header; the pointers refer into texts.
  std::map<data::UUID, std::vector<const Text*>> byID;
  for (const Text& t : texts) byID[t.ID].push_back(&t);
  easymsgpack::Writer writer;
  writer.WriteMapHeader(byID.size());
  for (const auto& [id, translations] : byID) {
    if (!id.EncodeMsgpack(writer)) base::Fatal("typingeffect testing: a text id was not written");
    writer.WriteMapHeader(1);
    writer.WriteString("data");
    writer.WriteMapHeader(translations.size());
    for (const Text* t : translations) {
      writer.WriteString(t->Language);
      writer.WriteString(t->Content);
    }
  }
  game.Texts = std::make_shared<data::Texts>();
  easymsgpack::Reader reader(writer.bytes());
  if (base::Result<> read = game.Texts->DecodeMsgpack(reader); !read) base::Fatal(read.error().Message());
}

}  // namespace typingeffect::testing
