// The saved form of Variables (see variables.h).
#include "internal/easymsgpack/codec.h"
#include "internal/variables/variables.h"

namespace variables {

// Arrays of lists of records, each record a map of integers in the
// nine-byte form; a level that was never created is nil. Read as the
// generic reader reads it. (In the package's namespace: a type of an
// anonymous one may not appear in the table of a record with linkage.)
struct ListsForm {
  using Lists = std::optional<std::vector<std::optional<Variables::List>>>;

  static base::Result<> Read(easymsgpack::Reader& reader, Lists& out) { return easymsgpack::ReadAny(reader, out); }
  static base::Result<> Write(easymsgpack::Writer& writer, const Lists& lists) {
    if (!lists) {
      writer.WriteNil();
      return {};
    }
    writer.WriteArrayHeader(lists->size());
    for (const std::optional<Variables::List>& list : *lists) {
      if (!list) {
        writer.WriteNil();
        continue;
      }
      writer.WriteArrayHeader(list->size());
      for (const std::optional<ListRecord>& record : *list) {
        if (!record) {
          writer.WriteNil();
          continue;
        }
        writer.WriteMapHeader(record->size());
        for (const auto& [key, value] : *record) {
          writer.WriteString(key);
          writer.WriteInt64(value);
        }
      }
    }
    return {};
  }
};

// Nil keeps a table, but the switches and the number variables are required:
// nil for one fails the read as its absence does. "innerVariables" of older
// versions, and any other key, is skipped.
constexpr auto Variables::Saved::MsgpackFields() {
  using easymsgpack::Field;
  using easymsgpack::Int64ElementsForm;
  using easymsgpack::NilKeeps;
  using easymsgpack::NilKeepsForm;
  return easymsgpack::Record<Saved>(
             "Variables", Field("switches", &Saved::Switches, NilKeeps).Required().NothingToCheck(),
             Field("selfSwitches", &Saved::SelfSwitches, NilKeeps).NothingToCheck(),
             Field("variables", &Saved::Variables, NilKeepsForm<Int64ElementsForm>()).Required().NothingToCheck(),
             Field("lists", &Saved::Lists, NilKeepsForm<ListsForm>()).NothingToCheck())
      .ReadFailures("variables: %s.DecodeMsgpack failed: %w");
}

base::Result<> Variables::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

base::Result<> Variables::DecodeMsgpack(easymsgpack::Reader& reader) { return easymsgpack::ReadSaved(reader, saved_); }

}  // namespace variables
