/*
 * Checks that the record starts empty and that the first error stored stays, first from one thread
 * and then with eight racing to store theirs.
 */
#include "veskel/internal/hooks/fatal_error.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/task.h"

namespace veskel::hooks {
namespace {

TEST(FatalError, NoneUntilStored) {
  FatalError stored;
  EXPECT_FALSE(stored.Error().has_value());
}

TEST(FatalError, TheFirstErrorWins) {
  FatalError stored;
  // Both errors carry the same message, so only Is() can tell which one was kept.
  const base::Error first = base::Error::New("graphics: read-back failed");
  const base::Error second = base::Error::New("graphics: read-back failed");
  stored.SetError(first);
  stored.SetError(second);
  stored.SetError(base::Error::New("later"));
  ASSERT_TRUE(stored.Error().has_value());
  EXPECT_TRUE(stored.Error()->Is(first));
  EXPECT_FALSE(stored.Error()->Is(second));
}

TEST(FatalError, TheFirstErrorWinsUnderRaces) {
  constexpr int kThreads = 8;
  FatalError stored;
  std::vector<base::Error> errors;
  for (int i = 0; i < kThreads; ++i) errors.push_back(base::Error::New("error " + std::to_string(i)));
  // Sized up front, so each thread writes its own element and needs no lock.
  std::vector<std::optional<base::Error>> seen(kThreads);
  base::Latch start(kThreads);
  {
    // The jthreads join at the end of this scope, so `seen` is complete before it is read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        // Holds every thread until all have started, so that the stores really compete.
        start.CountDown();
        start.Wait();
        stored.SetError(errors[i]);
        seen[i] = stored.Error();
      });
    }
  }
  // Every thread saw the same error once it had stored its own.
  ASSERT_TRUE(stored.Error().has_value());
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(seen[i].has_value());
    EXPECT_TRUE(seen[i]->Is(*stored.Error())) << i;
  }
}

}  // namespace
}  // namespace veskel::hooks
