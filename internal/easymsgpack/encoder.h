// Encoder: the writer that hand-written record writers use. It buffers the
// values in memory and fixes the element count of each map and array when
// that container is closed, so a record writer never counts its keys in
// advance:
//
//   base::Result<> Command::EncodeMsgpack(easymsgpack::Writer& writer) const {
//     easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
//     enc.BeginMap();
//     enc.EncodeString("name");
//     enc.EncodeInterface(&name_);
//     enc.EncodeString("branches");
//     enc.BeginArray();
//     ...
//     enc.EndArray();
//     enc.EndMap();
//     return enc.Flush();
//   }
//
// Integers: EncodeInt takes the shortest form (1 to 9 bytes, unsigned forms
// for values >= 0), EncodeInt64 always the nine-byte int 64 form; floats are
// always float 64. Only Flush can fail: it writes everything buffered to the
// Writer and returns the first failure of a record's own writer, writing
// nothing after it. Closing a container that is not open stops the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/writer.h"

namespace easymsgpack {

class Encoder {
 public:
  explicit Encoder(Writer& out) : out_(&out) {}

  void BeginMap() { Begin(MarkKind::kMap); }
  void EndMap() { End(MarkKind::kMap); }
  void BeginArray() { Begin(MarkKind::kArray); }
  void EndArray() { End(MarkKind::kArray); }

  void EncodeString(std::string_view text) {
    Count();
    buffer_.WriteString(text);
  }
  void EncodeInt(int64_t value) {
    Count();
    buffer_.WriteInt(value);
  }
  void EncodeInt64(int64_t value) {
    Count();
    buffer_.WriteInt64(value);
  }
  void EncodeBool(bool value) {
    Count();
    buffer_.WriteBool(value);
  }
  void EncodeFloat64(double value) {
    Count();
    buffer_.WriteFloat64(value);
  }
  void EncodeNil() {
    Count();
    buffer_.WriteNil();
  }
  // A record that writes itself (EncodeMsgpack; an enum with names by its
  // names); null writes nil. The record is written at Flush time, in its
  // state then, so it must live until Flush.
  template <class T>
    requires detail::HasOwnEncoder<T> || NamedEnum<T>
  void EncodeInterface(const T* record);
  // Any value in its generic form (codec.h), written at once; null pointers
  // write nil, an empty list an empty array.
  template <class T>
  void EncodeAny(const T& value);

  base::Result<> Flush();

 private:
  enum class MarkKind : uint8_t { kMap, kArray, kRecord, kFailure };
  using EncodeFunction = base::Result<> (*)(const void* record, Writer& writer);
  // Something that Flush writes at `offset` of the buffered bytes: a
  // container header (length fixed at its close), a record written then, or
  // the failure of a value that could not be written (length indexes
  // failures_).
  struct Mark {
    MarkKind kind;
    size_t offset;
    size_t length = 0;
    const void* record = nullptr;
    EncodeFunction encode = nullptr;
  };
  struct OpenContainer {
    size_t mark;
    size_t count;
  };

  // Every value counts as one element of the innermost open container.
  void Count() {
    if (!open_.empty()) ++open_.back().count;
  }
  void Begin(MarkKind kind);
  void End(MarkKind kind);

  Writer* out_;
  Writer buffer_;
  std::vector<Mark> marks_;
  std::vector<OpenContainer> open_;
  std::vector<base::Error> failures_;
};

inline Encoder NewEncoder(Writer& out) { return Encoder(out); }

template <class T>
  requires detail::HasOwnEncoder<T> || NamedEnum<T>
void Encoder::EncodeInterface(const T* record) {
  if (record == nullptr) {
    EncodeNil();
    return;
  }
  Count();
  marks_.push_back(Mark{MarkKind::kRecord, buffer_.size(), 0, record, [](const void* r, Writer& writer) {
                          return detail::EncodeSelf(writer, *static_cast<const T*>(r));
                        }});
}

template <class T>
void Encoder::EncodeAny(const T& value) {
  Count();
  const size_t start = buffer_.size();
  if (base::Result<> written = WriteAny(buffer_, value); !written) {
    buffer_.Truncate(start);
    marks_.push_back(Mark{MarkKind::kFailure, start, failures_.size()});
    failures_.push_back(written.error());
  }
}

}  // namespace easymsgpack
