// Test helpers: dynamic MessagePack trees written tersely, and reading a
// record from such a tree as the project file would hold it; the text of a
// panic.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "base/testing.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/value.h"

namespace data::testing {


using easymsgpack::Value;

inline Value Map(std::initializer_list<std::pair<std::string, Value>> entries) { return Value::Map(entries); }
inline Value Array(std::initializer_list<Value> elements) { return Value::Array(elements); }
inline Value Str(std::string text) { return Value(std::move(text)); }
inline Value Nil() { return Value(); }
// The shortest form, as other MessagePack writers choose it.
inline Value Int(int64_t n) {
  if (n >= -128 && n <= 127) return static_cast<int8_t>(n);
  if (n >= 0) {
    if (n <= 0xff) return static_cast<uint8_t>(n);
    if (n <= 0xffff) return static_cast<uint16_t>(n);
    if (n <= 0xffffffffLL) return static_cast<uint32_t>(n);
    return static_cast<uint64_t>(n);
  }
  if (n >= std::numeric_limits<int16_t>::min()) return static_cast<int16_t>(n);
  if (n >= std::numeric_limits<int32_t>::min()) return static_cast<int32_t>(n);
  return n;
}

// The map's entries in reverse order (the top level only).
inline Value Reversed(const Value& map) {
  Value::Map entries = *map.Get<Value::Map>();
  return Value::Map(entries.rbegin(), entries.rend());
}
// The map with the value of one key replaced or added.
inline Value With(const Value& map, const std::string& key, Value value) {
  Value::Map entries = *map.Get<Value::Map>();
  for (auto& entry : entries) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return entries;
    }
  }
  entries.emplace_back(key, std::move(value));
  return entries;
}

// Writes the tree and reads it into a T.
template <class T>
base::Result<T> Read(const Value& tree) {
  base::Result<std::string> bytes = easymsgpack::Marshal(tree);
  if (!bytes) return base::Fail(bytes.error());
  T out{};
  if (base::Result<> read = easymsgpack::Unmarshal(*bytes, out); !read) return base::Fail(read.error());
  return out;
}

// Writes a record and reads the bytes back as a tree.
template <class T>
Value Written(const T& record) {
  base::Result<std::string> bytes = easymsgpack::Marshal(record);
  if (!bytes) return Str("write failed: " + bytes.error().Message());
  Value tree;
  if (!easymsgpack::Unmarshal(*bytes, tree)) return Str("written bytes do not read");
  return tree;
}

// The tree's bytes.
inline std::string Bytes(const Value& tree) { return *easymsgpack::Marshal(tree); }

// The keys of a map, in order.
inline std::vector<std::string> Keys(const Value& map) {
  std::vector<std::string> keys;
  if (const Value::Map* entries = map.Get<Value::Map>()) {
    for (const auto& entry : *entries) keys.push_back(entry.first);
  }
  return keys;
}

using base::PanicMessage;

}  // namespace data::testing
