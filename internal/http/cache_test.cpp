/*
 * Runs the cache against real files in a temporary folder, passing the current time as a plain
 * number so that no test waits for an expiry. The tests look at the files directly as well as
 * through Lookup, which pins down the file format and shows what is left on disk. The last one
 * reads an entry from a second thread while it is being replaced.
 */
#include "internal/http/cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "internal/http/testing/fixtures.h"
#include "internal/osfile/osfile.h"

namespace http {
namespace {

constexpr int64_t Second = 1'000'000'000;


class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Cache::Open(folder_.Path());
    ASSERT_TRUE(opened.has_value()) << opened.error().Message();
    cache_ = std::move(*opened);
  }
  std::string FileText(const std::string& url) {
    auto bytes = osfile::ReadFile(cache_->PathOf(url));
    return bytes.has_value() && bytes->has_value() ? testing::TextOf(**bytes) : "<none>";
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cache_->Dir())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  testing::TempFolder folder_;
  std::unique_ptr<Cache> cache_;
};

TEST_F(CacheTest, LivesInAFolderOfItsOwnWithFilesNamedByTheAddressDigest) {
  EXPECT_EQ(cache_->Dir(), folder_.Path() + "/zembrook-player/http");
  const std::string url = "https://news.example/list?lang=ja";
  ASSERT_TRUE(cache_->Store(url, 5 * Second, testing::BytesOf("[1]")).has_value());
  EXPECT_EQ(Names(), std::vector<std::string>{"f8102d082f67a24c85ceb986f9a9e179c5c1d179"})
      << "one file, named by python3's SHA-1 of the address, no temporary file left";
  EXPECT_EQ(FileText(url), "5000000000\n[1]");
}

TEST_F(CacheTest, AnEntryIsFreshUpToItsExpiryThenDeleted) {
  ASSERT_TRUE(cache_->Store("u", 100 * Second, testing::BytesOf("body")).has_value());
  EXPECT_EQ(testing::TextOf(cache_->Lookup("u", 99 * Second).value().value()), "body");
  EXPECT_EQ(testing::TextOf(cache_->Lookup("u", 100 * Second).value().value()), "body") << "fresh at its expiry";
  // One nanosecond past the expiry is already stale, and this call is what deletes the file
  // checked next.
  EXPECT_EQ(cache_->Lookup("u", 100 * Second + 1).value(), std::nullopt);
  EXPECT_EQ(FileText("u"), "<none>") << "a stale entry is deleted";
  EXPECT_EQ(cache_->Lookup("never stored", 0).value(), std::nullopt);
}

TEST_F(CacheTest, AShorterBodyReplacesALongerOneExactly) {
  // The first entry is longer in both its expiry line and its body, so any bytes left over from it
  // would show after "7" and "short".
  ASSERT_TRUE(cache_->Store("u", 1234567890123456789, testing::BytesOf(std::string(1000, 'L'))).has_value());
  ASSERT_TRUE(cache_->Store("u", 7, testing::BytesOf("short")).has_value());
  EXPECT_EQ(FileText("u"), "7\nshort");
  ASSERT_TRUE(cache_->Delete("u").has_value());
  EXPECT_EQ(FileText("u"), "<none>");
  EXPECT_TRUE(cache_->Delete("u").has_value()) << "deleting a missing entry is no error";
}

TEST_F(CacheTest, AFileWithoutANumberFirstIsAnError) {
  // In turn: no digits, digits followed by something else, no line feed at all, and an empty
  // expiry line.
  for (const char* content : {"soon\nbody", "12x\nbody", "123", "\nbody"}) {
    SCOPED_TRACE(content);
    ASSERT_TRUE(osfile::WriteFileSynced(cache_->PathOf("u"), testing::BytesOf(content)).has_value());
    auto got = cache_->Lookup("u", 0);
    ASSERT_FALSE(got.has_value());
    EXPECT_NE(got.error().Message().find(cache_->PathOf("u")), std::string::npos) << got.error().Message();
  }
}

// Another process reading the entry (without this cache's lock) while it is
// replaced sees one whole version or the other, never a cut body.
TEST_F(CacheTest, AReaderNeverSeesAPartlyWrittenEntry) {
  // Even numbers give 1000 times 'a' and odd ones 5000 times 'b', so a cut or mixed body equals
  // neither version.
  const auto Version = [](int i) { return std::string(1000 + 4000 * (i % 2), static_cast<char>('a' + i % 2)); };
  ASSERT_TRUE(cache_->Store("u", 1, testing::BytesOf(Version(0))).has_value());
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, seen{0};
  // The reader lets go between reads, as a second instance of the game
  // does: Windows refuses to replace a file while it is open, and a reader
  // that never closes it would hold the writer's rename off for good.
  std::thread reader([&] {
    while (!done) {
      auto bytes = osfile::ReadFile(cache_->PathOf("u"));
      if (bytes.has_value() && bytes->has_value()) {
        const std::string text = testing::TextOf(**bytes);
        const std::string body = text.substr(text.find('\n') + 1);
        // Counted here and checked after the join, so the reader itself makes no assertions.
        if (body != Version(0) && body != Version(1)) torn++;
        seen++;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (seen == 0) std::this_thread::yield();  // the reader is under way
  // A failed Store is remembered instead of asserted in the loop: an ASSERT would return from the
  // test with the reader still joinable, and destroying such a std::thread ends the program.
  std::string failure;
  for (int i = 1; i <= 40 && failure.empty(); i++) {
    if (base::Result<void> stored = cache_->Store("u", 1, testing::BytesOf(Version(i))); !stored) {
      failure = stored.error().Message();
    }
  }
  done = true;
  reader.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace http
