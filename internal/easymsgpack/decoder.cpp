/*
 * Reads container lengths and consumes optional nils through a Reader, keeping failures in err_.
 */
#include "internal/easymsgpack/decoder.h"

#include <limits>

namespace easymsgpack {

int Decoder::Length(base::Result<int64_t> (Reader::*read)()) {
  const int64_t length = Read(read);
  if (length > std::numeric_limits<int>::max()) {
    err_ = base::Errorf("msgpack: container length %d overflows int", length);
    // A length of 3000000000 ends here, so 0 can also mean an error.
    return 0;
  }
  return static_cast<int>(length);
}

// False means another value or an error; only a nil is consumed.
bool Decoder::SkipCodeIfNil() {
  if (err_) return false;
  base::Result<uint8_t> code = reader_->PeekCode();
  if (!code) {
    err_ = code.error();
    return false;
  }
  if (*code != 0xc0) return false;
  Keep(reader_->ReadNil());
  return true;
}

}  // namespace easymsgpack
