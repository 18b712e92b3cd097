// The bytes of a command's "args" value as its argument record reads them.
// The record used to be read from the value parsed into a generic Value and
// written back; this takes the value's bytes straight from the input
// instead, after one walk over them that fails exactly where and as that
// parse would. Where writing the value back would give other bytes (a
// longer header or integer form than needed, a binary map key, a float 32
// NaN), the written-back bytes are still made, so that every record and
// every failure text, offsets included, stays the same. A value whose forms
// are all the shortest (what our writer gives, so nearly every command's) is
// recognised by one tight pass that builds nothing; only other values take
// the walk.
#pragma once

#include <string>
#include <string_view>

#include "internal/easymsgpack/reader.h"

namespace data {

class CommandArgsBytes {
 public:
  CommandArgsBytes() = default;
  // bytes() may view the held copy.
  CommandArgsBytes(const CommandArgsBytes&) = delete;
  CommandArgsBytes& operator=(const CommandArgsBytes&) = delete;

  // The bytes of a command without "args": nil.
  std::string_view bytes() const { return bytes_; }
  // Where the value starts in the file that the reader reads (0 without
  // "args"); the written-back bytes count from there too.
  size_t origin() const { return origin_; }

  // Reads the next value of `reader`. On success bytes() views either the
  // input (valid while it lives) or a copy held here.
  base::Result<> Read(easymsgpack::Reader& reader);
  // Views `bytes` of the input, starting at `origin` of the file: a value
  // passed over by other means, which Read would have viewed as it is.
  void View(std::string_view bytes, size_t origin) {
    bytes_ = bytes;
    origin_ = origin;
  }

 private:
  std::string_view bytes_ = "\xc0";
  size_t origin_ = 0;
  std::string written_;
};

}  // namespace data
