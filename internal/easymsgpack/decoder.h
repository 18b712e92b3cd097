// Decoder: the reader that hand-written record readers use. It keeps the
// first failure and turns every later read into a no-op returning the zero
// value, so that a record reader reads all its keys in one loop and checks
// for failure once at the end:
//
//   base::Result<> Command::DecodeMsgpack(easymsgpack::Reader& reader) {
//     easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
//     const int n = dec.DecodeMapLen();           // nil gives -1: no keys
//     for (int i = 0; i < n; ++i) {
//       const std::string_view key = dec.DecodeStringView();
//       if (key == "name") dec.DecodeInterface(&name_);
//       else if (key == "isFolded") dec.DecodeBool();
//       else if (dec.Error()) break;
//       else return base::Fail("data: Command.DecodeMsgpack: invalid command structure: %s", key);
//     }
//     if (dec.Error()) return base::Fail("data: Command.DecodeMsgpack failed: %w", *dec.Error());
//     ...
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/reader.h"

namespace easymsgpack {

class Decoder {
 public:
  explicit Decoder(Reader& reader) : reader_(&reader) {}

  // A map header: the number of pairs; nil gives -1.
  int DecodeMapLen() { return Length(&Reader::ReadMapLen); }
  // An array header: the number of elements; nil gives -1.
  int DecodeArrayLen() { return Length(&Reader::ReadArrayLen); }
  bool DecodeBool() { return Read(&Reader::ReadBool); }
  // A float, or an integer converted.
  double DecodeFloat64() { return Read(&Reader::ReadFloat64); }
  // A string or binary value; nil reads as the empty string.
  std::string DecodeString() { return std::string(DecodeStringView()); }
  // The same as a view into the input (valid while the input lives): the
  // cheap way to read map keys.
  std::string_view DecodeStringView() { return Read(&Reader::ReadString); }
  // DecodeInt and DecodeInt64 read any integer form of any width as an
  // int64 (a uint 64 above its range wraps to a negative value); nil reads
  // as 0. They differ only in name, as EncodeInt and EncodeInt64 differ in
  // the form they write.
  int64_t DecodeInt() { return Read(&Reader::ReadInt64); }
  int64_t DecodeInt64() { return Read(&Reader::ReadInt64); }
  // Consumes the next value and returns true when it is nil; otherwise
  // leaves it in place and returns false.
  bool SkipCodeIfNil();
  // The record reads the next value by its own DecodeMsgpack (an enum with
  // names by its names); its failure becomes the Decoder's.
  template <detail::SelfCoded T>
  void DecodeInterface(T* record);
  // The generic reader fills `destination` (codec.h) from the next value.
  template <class T>
  void DecodeAny(T* destination);
  // Skips the next value whole.
  void Skip() {
    if (!err_) Keep(reader_->Skip());
  }

  // The first failure, if any.
  const std::optional<base::Error>& Error() const { return err_; }

 private:
  // Runs one read of the Reader unless a failure is recorded; a failing
  // read records its failure. Either way a failure gives the zero value.
  template <class T>
  T Read(base::Result<T> (Reader::*read)()) {
    if (err_) return T{};
    base::Result<T> result = (reader_->*read)();
    if (!result) {
      err_ = result.error();
      return T{};
    }
    return *std::move(result);
  }
  void Keep(base::Result<> result) {
    if (!result) err_ = result.error();
  }
  int Length(base::Result<int64_t> (Reader::*read)());

  Reader* reader_;
  std::optional<base::Error> err_;
};

inline Decoder NewDecoder(Reader& reader) { return Decoder(reader); }

template <detail::SelfCoded T>
void Decoder::DecodeInterface(T* record) {
  if (err_) return;
  NestingLevel level(*reader_);
  if (!level.ok()) {
    err_ = level.error();
    return;
  }
  Keep(detail::DecodeSelf(*reader_, *record));
}

template <class T>
void Decoder::DecodeAny(T* destination) {
  if (err_) return;
  Keep(ReadAny(*reader_, *destination));
}

}  // namespace easymsgpack
