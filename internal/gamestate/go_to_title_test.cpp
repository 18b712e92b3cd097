// The go-to-title value is told apart by identity, not by its text.
#include "internal/gamestate/go_to_title.h"

#include <gtest/gtest.h>

namespace gamestate {
namespace {

TEST(GoToTitleTest, IsKnownByIdentityThroughWrapping) {
  EXPECT_EQ(GoToTitle().Message(), "go to title");
  const base::Result<> ended = base::Fail(GoToTitle());
  EXPECT_TRUE(ended.error().Is(GoToTitle()));
  const base::Result<> wrapped = base::Fail("interpreter: command failed: %w", ended.error());
  EXPECT_TRUE(wrapped.error().Is(GoToTitle()));
  EXPECT_FALSE(base::Error::New("go to title").Is(GoToTitle())) << "the same text is another error";
}

}  // namespace
}  // namespace gamestate
