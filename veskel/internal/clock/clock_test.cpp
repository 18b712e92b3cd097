#include "veskel/internal/clock/clock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/fatal.h"

namespace veskel::clock {
namespace {

// The fake monotonic clock starts far from zero, beyond 32 bits, so that
// the clock must measure from its set-up time.
constexpr int64_t kOrigin = 1'000'000'000'000'000;
// A point well after set-up where the cases start; their first frame
// resynchronises (no rate was counted yet) and runs one tick.
constexpr int64_t B = 100'000'000;
// One tick and half a tick at 60 per second.
constexpr int64_t T = 16'666'666;
constexpr int64_t kHalf = 8'333'333;

struct Frame {
  int64_t at;  // nanoseconds since the clock was set up
  int64_t tps;
  int64_t ticks;
};

struct ClockCase {
  std::string name;
  std::vector<Frame> frames;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }


// Frames `step` apart after B at 60 per second, each expecting the next
// count of `ticks` in turn.
std::vector<Frame> Every(int64_t step, std::vector<int64_t> ticks) {
  std::vector<Frame> frames = {{B, 60, 1}};
  int64_t at = B;
  for (int64_t t : ticks) {
    at += step;
    frames.push_back({at, 60, t});
  }
  return frames;
}

// Frames after `frames` that show where the accounted time stands: half a
// tick past `accounted` runs nothing, one nanosecond more runs one tick.
std::vector<Frame> ThenAccountedAt(std::vector<Frame> frames, int64_t accounted, int64_t tps = 60) {
  const int64_t half = 1'000'000'000 / tps / 2;
  frames.push_back({accounted + half, tps, 0});
  frames.push_back({accounted + half + 1, tps, 1});
  return frames;
}

const ClockCase kCases[] = {
    {"first frame within half a tick of set-up runs none", {{kHalf, 60, 0}}},
    {"first frame more than half a tick after set-up runs one", {{kHalf + 1, 60, 1}, {kHalf + 1 + T + 1, 60, 1}}},
    {"60 Hz frames one tick each, accounted 16666666 per tick",
     ThenAccountedAt(Every(16'666'667, {1, 1, 1, 1, 1}), B + 5 * T)},
    {"frame 8 ms late runs none, 9 ms late one, then the clock is ahead",
     ThenAccountedAt({{B, 60, 1}, {B + 8'000'000, 60, 0}, {B + 9'000'000, 60, 1}, {B + 14'000'000, 60, 0}}, B + T)},
    {"40 ms runs two ticks", ThenAccountedAt({{B, 60, 1}, {B + 40'000'000, 60, 2}}, B + 33'333'333)},
    {"50 ms runs three ticks and accounts exactly 50 ms",
     ThenAccountedAt({{B, 60, 1}, {B + 50'000'000, 60, 3}}, B + 50'000'000)},
    {"83333333 ns runs four ticks", {{B, 60, 1}, {B + 83'333'333, 60, 4}}},
    {"a stall of 83333334 ns resynchronises to the present",
     ThenAccountedAt({{B, 60, 1}, {B + 83'333'334, 60, 1}}, B + 83'333'334)},
    {"at 30 per second a stall needs more than 5 s / 30",
     {{B, 30, 1}, {B + 166'666'666, 30, 4}, {B + 166'666'666 + 166'666'667, 30, 1}}},
    {"at 120 per second a stall still needs more than 83333333 ns",
     {{B, 120, 1}, {B + 83'333'333, 120, 9}, {B + 83'333'333 + 91'666'667, 120, 1}}},
    {"120 Hz frames tick every other frame", Every(kHalf, {0, 1, 0, 1, 0, 1})},
    {"30 Hz frames 33333333 ns apart alternate one and three", Every(33'333'333, {1, 3, 1, 3, 1, 3})},
    {"30 Hz frames 33333334 ns apart run two each", Every(33'333'334, {2, 2, 2, 2})},
    {"a rate change resynchronises",
     ThenAccountedAt({{B, 60, 1}, {B + 20'000'000, 30, 1}}, B + 20'000'000, 30)},
    {"a rate change within half of the new tick runs none",
     ThenAccountedAt({{B, 60, 1}, {B + 16'000'000, 30, 0}}, B + 16'000'000, 30)},
    {"SyncWithFPS runs one tick every frame",
     {{B, SyncWithFPS, 1}, {B, SyncWithFPS, 1}, {B + 1, SyncWithFPS, 1}, {B + 10'000'000'000, SyncWithFPS, 1}}},
    {"rates 0 and below -1 run none and account nothing",
     {{B, 60, 1}, {B + 50'000'000, 0, 0}, {B + 60'000'000, -2, 0}, {B + 66'666'667, 60, 4}}},
    {"a negative difference leaves the rate unchanged",
     {{B, 60, 1}, {B + 9'000'000, 60, 1}, {B + 10'000'000, 30, 0}, {B + T + 40'000'000, 60, 2}}},
};

class ClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, CountsTicks) {
  int64_t fake = kOrigin;
  Clock clock([&fake] { return fake; });
  const auto& frames = GetParam().frames;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE("frame " + std::to_string(i) + " at " + std::to_string(f.at) + " ns, rate " +
                 std::to_string(f.tps));
    fake = kOrigin + f.at;
    EXPECT_EQ(clock.Update(f.tps), f.ticks);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, ClockTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST(ClockFatal, TimeGoingBackwardsStopsTheProgram) {
  int64_t fake = kOrigin;
  Clock clock([&fake] { return fake; });
  fake = kOrigin + B;
  EXPECT_EQ(clock.Update(60), 1);
  fake = kOrigin + B;  // the same reading again is fine
  EXPECT_EQ(clock.Update(60), 0);
  fake = kOrigin + B - 1;
  for (int64_t tps : {int64_t{60}, SyncWithFPS, int64_t{0}}) {
    try {
      clock.Update(tps);
      ADD_FAILURE() << "no panic at rate " << tps;
    } catch (const base::Panic& p) {
      EXPECT_EQ(p.message(), "clock: lastNow must be older than n");
    }
  }
}

TEST(ProcessClock, FollowsTheRateRules) {
  EXPECT_EQ(Update(SyncWithFPS), 1);
  EXPECT_EQ(Update(0), 0);
  EXPECT_GE(MonotonicNanoseconds(), 0);
}

}  // namespace
}  // namespace veskel::clock
