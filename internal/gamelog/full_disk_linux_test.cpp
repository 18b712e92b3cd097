// A log whose writes fail (a full disk: /dev/full takes no byte): the
// entries go on on the standard error, after one that says so, instead of
// going nowhere.
#include <gtest/gtest.h>

#include <string>

#include "internal/gamelog/gamelog.h"

namespace gamelog {
namespace {

TEST(GamelogFullDisk, EntriesGoOnOnTheStandardError) {
  ASSERT_TRUE(Open("/dev/full"));
  ::testing::internal::CaptureStderr();
  Print("first entry");
  Print("second entry");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Path(), "") << "the file is given up";
  EXPECT_NE(err.find(" gamelog: writing /dev/full failed: No space left on device; the log goes on on the standard "
                     "error\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(" first entry\n"), std::string::npos) << err;
  EXPECT_NE(err.find(" second entry\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("gamelog: writing", err.find(" first entry")), std::string::npos) << "said once: " << err;
}

}  // namespace
}  // namespace gamelog
