/*
 * Infers waits from the gaps between successive checks.
 */
#include "internal/data/read_slice.h"

namespace data {

// The last wait is set a whole spell back, so the first offer can come after one slice.
ReadSlice::ReadSlice(Clock::time_point now)
    : sliceStart_(now), lastCheck_(now), lastOffProcessor_(now - kSharedSpell) {}

bool ReadSlice::ShouldOffer(Clock::time_point now) {
  if (now - lastCheck_ >= kOffProcessorGap) {
    lastOffProcessor_ = now;
    sliceStart_ = now;
  }
  lastCheck_ = now;
  return now - sliceStart_ >= kSlice && now - lastOffProcessor_ >= kSharedSpell;
}

void ReadSlice::Offered(Clock::time_point now) {
  sliceStart_ = now;
  lastCheck_ = now;
}

}  // namespace data
