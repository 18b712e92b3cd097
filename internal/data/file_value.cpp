/*
 * Turns the untyped value of a file-name key into the form that its value type calls for, and
 * writes that form back. TypeFileValue makes the choice and builds the failure texts from the
 * rule, and SetFileValue stores its result into a record. EncodeFileValue goes by the alternative
 * held alone, so it needs neither the rule nor the value type.
 */
#include "internal/data/file_value.h"

#include "internal/data/value_text.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


base::Result<FileValue> TypeFileValue(const FileValueRule& rule, FileValueType type,
                                      const easymsgpack::Value& held) {
  switch (type) {
    case FileValueTypeConstant:
      if (const std::string* name = held.Get<std::string>()) return FileValue(*name);
      if (held.IsNil() && rule.absent == AbsentName::kEmpty) return FileValue(std::string());
      if (held.IsNil() && rule.absent == AbsentName::kNoValue) return FileValue();
      return base::Fail("data: %s.DecodeMsgpack %s must be a string but %v", rule.record, rule.string_key,
                        ValueText(held));
    case FileValueTypeTable: {
      // The record reader works on bytes, so the held value is encoded again to go through the
      // same field checks as any other record.
      base::Result<std::string> bytes = easymsgpack::Marshal(held);
      if (!bytes) return base::Fail(bytes.error());
      TableValueArgs cell;
      if (base::Result<> read = easymsgpack::Unmarshal(*bytes, cell); !read) return base::Fail(read.error());
      return FileValue(std::move(cell));
    }
    case FileValueTypeArgVariable:
      if (rule.takes_arg_variable) {
        const auto [id, ok] = easymsgpack::InterfaceToInt(held);
        if (!ok) return base::Fail("data: %s.DecodeMsgpack invalid value: %v", rule.record, ValueText(held));
        return FileValue(id);
      }
      // Leaves the switch for the failure below, which unlisted type numbers reach too.
      break;
  }
  return base::Fail("data: %s.DecodeMsgpack: invalid type: %d for %s: %v", rule.record, static_cast<int>(type),
                    rule.type_key, ValueText(held));
}

base::Result<> SetFileValue(const FileValueRule& rule, FileValueType type, const easymsgpack::Value& held,
                            FileValue& out) {
  base::Result<FileValue> value = TypeFileValue(rule, type, held);
  // On failure `out` keeps what it held before.
  if (!value) return base::Fail(value.error());
  out = *std::move(value);
  return {};
}

void EncodeFileValue(easymsgpack::Encoder& enc, const FileValue& value) {
  if (const std::string* name = std::get_if<std::string>(&value)) {
    enc.EncodeString(*name);
  } else if (const TableValueArgs* cell = std::get_if<TableValueArgs>(&value)) {
    enc.EncodeAny(*cell);
  } else if (const int64_t* id = std::get_if<int64_t>(&value)) {
    enc.EncodeInt(*id);
  } else {
    enc.EncodeNil();
  }
}

}  // namespace data
