#include "internal/data/read_slice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace data {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = ReadSlice::Clock;

// The checks at which the slice offers the processor, for checks every
// `step` from `start` to `end` (the thread reading without a pause), each
// offer taken at once.
std::vector<Clock::duration> OffersWhileReading(ReadSlice& slice, Clock::time_point origin, Clock::duration start,
                                                Clock::duration end, Clock::duration step) {
  std::vector<Clock::duration> offers;
  for (Clock::duration t = start; t <= end; t += step) {
    if (slice.ShouldOffer(origin + t)) {
      offers.push_back(t);
      slice.Offered(origin + t);
    }
  }
  return offers;
}

TEST(ReadSliceTest, AThreadReadingAloneOffersOnceASlice) {
  const Clock::time_point origin{};
  ReadSlice slice(origin);
  EXPECT_EQ(OffersWhileReading(slice, origin, microseconds(5), milliseconds(7), microseconds(5)),
            (std::vector<Clock::duration>{milliseconds(2), milliseconds(4), milliseconds(6)}));
}

// A thread back on the processor after a wait does not hand its new turn
// away: the system shares the processor, so it offers nothing until it has
// read a whole spell without a pause.
TEST(ReadSliceTest, NoOfferWhileTheSystemSharesTheProcessor) {
  const Clock::time_point origin{};
  ReadSlice slice(origin);
  EXPECT_EQ(OffersWhileReading(slice, origin, microseconds(5), milliseconds(1), microseconds(5)),
            std::vector<Clock::duration>{});
  // Off the processor for 5 ms, then back for turns of 3 ms with pauses of
  // 5 ms between them: no offer at all.
  for (int turn = 0; turn < 20; ++turn) {
    const Clock::duration back = milliseconds(1 + 5) + turn * milliseconds(3 + 5);
    EXPECT_EQ(OffersWhileReading(slice, origin, back, back + milliseconds(3), microseconds(5)),
              std::vector<Clock::duration>{})
        << "turn " << turn;
  }
  // Once the system leaves it the processor for longer, it offers again.
  const Clock::duration back = milliseconds(200);
  const std::vector<Clock::duration> offers =
      OffersWhileReading(slice, origin, back, back + ReadSlice::kSharedSpell + milliseconds(1), microseconds(5));
  EXPECT_EQ(offers, (std::vector<Clock::duration>{back + ReadSlice::kSharedSpell}));
}

// A pause shorter than the gap is part of reading.
TEST(ReadSliceTest, ShortPausesDoNotCountAsWaits) {
  const Clock::time_point origin{};
  ReadSlice slice(origin);
  EXPECT_EQ(OffersWhileReading(slice, origin, microseconds(400), milliseconds(4), microseconds(400)),
            (std::vector<Clock::duration>{microseconds(2000), microseconds(4000)}));
}

}  // namespace
}  // namespace data
