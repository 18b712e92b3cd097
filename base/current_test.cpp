/*
 * Exercises one shared Current<Counter> through four thin wrappers shaped like a layer's state
 * functions. The process default lives on between tests, so a test sets its Value before relying
 * on it, and a state that a test creates is destroyed before that test ends.
 */
#include "base/current.h"

#include <gtest/gtest.h>

#include "base/testing.h"

namespace base {
namespace {

struct Counter {
  int Value = 0;
};

Current<Counter> current;
Counter& CurrentCounter() { return current.Get(); }
Counter* CreateCounter() { return new Counter; }
void DestroyCounter(Counter* counter) { current.Destroy(counter); }
void SetCurrentCounter(Counter* counter) { current.Set(counter); }

TEST(CurrentTest, TheProcessDefaultIsMadeOnceAndKept) {
  Counter& first = CurrentCounter();
  first.Value = 7;
  EXPECT_EQ(&CurrentCounter(), &first);
  EXPECT_EQ(CurrentCounter().Value, 7);
}

TEST(CurrentTest, AFreshStateSharesNothingWithTheDefault) {
  Counter& process = CurrentCounter();
  process.Value = 3;
  {
    FreshState<CreateCounter, SetCurrentCounter, DestroyCounter> fresh;
    EXPECT_EQ(&CurrentCounter(), &*fresh);
    EXPECT_EQ(CurrentCounter().Value, 0);
    CurrentCounter().Value = 9;
  }
  EXPECT_EQ(&CurrentCounter(), &process);
  EXPECT_EQ(process.Value, 3);
}

TEST(CurrentTest, DestroyingAStateThatIsNotCurrentLeavesTheCurrentOne) {
  Counter* a = CreateCounter();
  Counter* b = CreateCounter();
  SetCurrentCounter(b);
  // The counter a was not made current, so the compare-exchange in Destroy fails and b stays
  // selected.
  DestroyCounter(a);
  EXPECT_EQ(&CurrentCounter(), b);
  // Now the compare-exchange matches and stores null, so the next Get falls back to the process
  // default.
  DestroyCounter(b);
  EXPECT_NE(&CurrentCounter(), b);
}

}  // namespace
}  // namespace base
