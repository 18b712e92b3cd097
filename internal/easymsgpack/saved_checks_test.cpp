// The checks of saved records: each field of a saved record's table says
// what its value must resolve in, or that it names nothing; entries that
// every save holds are required; the check runs field by field, inside
// nested records and lists, and names the field that failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/hex_test_util.h"

namespace easymsgpack {
namespace {

using testutil::MapOf;

// What the checks below resolve names in.
struct KnownNames {
  std::set<std::string> images;
};

struct CheckedSprite {
  std::string image;
  int64_t frame = 0;
  static base::Result<> CheckImage(const CheckedSprite& sprite, const KnownNames& known) {
    if (known.images.contains(sprite.image)) return {};
    return base::Fail("no image %q", sprite.image);
  }
  static constexpr auto MsgpackFields() {
    return Record<CheckedSprite>("Sprite", Field("image", &CheckedSprite::image).Checked<&CheckedSprite::CheckImage>(),
                                 Field("frame", &CheckedSprite::frame).NothingToCheck());
  }
};

struct CheckedScene {
  std::vector<CheckedSprite> sprites;
  std::optional<CheckedSprite> cursor;
  int64_t version = 0;
  static constexpr auto MsgpackFields() {
    return Record<CheckedScene>("Scene", Field("sprites", &CheckedScene::sprites).CheckedInside().Required(),
                                Field("cursor", &CheckedScene::cursor).CheckedInside(),
                                Field("version", &CheckedScene::version).NothingToCheck());
  }
};

// A scene whose cursor every save holds, nil while none is placed.
struct PlacedScene {
  std::vector<CheckedSprite> sprites;
  std::optional<CheckedSprite> cursor;
  static constexpr auto MsgpackFields() {
    return Record<PlacedScene>("Scene", Field("sprites", &PlacedScene::sprites).CheckedInside().Required(),
                               Field("cursor", &PlacedScene::cursor).CheckedInside().RequiredOrNil());
  }
};

// A table that leaves a field's check undecided.
struct UndecidedRecord {
  int64_t a = 0;
  int64_t b = 0;
  static constexpr auto MsgpackFields() {
    return Record<UndecidedRecord>("Undecided", Field("a", &UndecidedRecord::a).NothingToCheck(),
                                   Field("b", &UndecidedRecord::b));
  }
};
static_assert(detail::EveryFieldDecided<CheckedScene>());
static_assert(!detail::EveryFieldDecided<UndecidedRecord>(),
              "ReadSaved, WriteSaved and CheckSaved refuse such a table");

TEST(SavedChecksTest, TheCheckNamesTheFieldThatDoesNotResolve) {
  const KnownNames known{{"hero", "sign"}};
  struct Case {
    const char* name;
    CheckedScene scene;
    std::string error;  // empty: resolves
  } cases[] = {
      {"all known", {{{"hero", 1}, {"sign", 2}}, CheckedSprite{"hero", 0}, 3}, ""},
      {"no cursor", {{{"hero", 1}}, std::nullopt, 3}, ""},
      {"second sprite",
       {{{"hero", 1}, {"gone", 2}}, std::nullopt, 3},
       "Scene.sprites: index 1: Sprite.image: no image \"gone\""},
      {"cursor", {{}, CheckedSprite{"gone", 0}, 3}, "Scene.cursor: Sprite.image: no image \"gone\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<> checked = CheckSaved(c.scene, known);
    if (c.error.empty()) {
      EXPECT_TRUE(checked) << checked.error().Message();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().Message(), c.error);
    }
  }
}

TEST(SavedChecksTest, AMapWithoutARequiredEntryOrWithNilForItDoesNotReadAndAnUnknownKeyIsStillSkipped) {
  CheckedScene scene;
  const std::string lacking = MapOf({{"version", "\x03"}});
  Reader without(lacking);
  base::Result<> read = ReadSaved(without, scene);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(), "Scene: the entry \"sprites\" that every save holds is missing");
  EXPECT_EQ(scene.version, 0) << "a failed read changes nothing";

  const std::string nil = MapOf({{"sprites", "\xc0"}, {"version", "\x03"}});
  Reader withNil(nil);
  read = ReadSaved(withNil, scene);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(), "Scene: the entry \"sprites\" that every save holds is nil");
  EXPECT_EQ(scene.version, 0) << "a failed read changes nothing";

  const std::string holding = MapOf({{"later", "\xc0"}, {"sprites", "\x90"}, {"version", "\x03"}});
  Reader with(holding);
  ASSERT_TRUE(ReadSaved(with, scene));
  EXPECT_EQ(scene.version, 3);
}

// An entry every save holds whose nil is one of its values: a map without
// it does not read, nil reads as none; nil for another required entry is
// still refused.
TEST(SavedChecksTest, AnEntryWhoseNilIsAValueIsRequiredButReadsFromNil) {
  const std::string sprite = MapOf({{"image", "\xa1" "a"}, {"frame", "\x02"}});
  const struct {
    const char* name;
    std::string bytes;
    const char* error;  // null: it reads
    bool cursor;
  } cases[] = {
      {"cursor placed", MapOf({{"sprites", "\x90"}, {"cursor", sprite}}), nullptr, true},
      {"cursor nil", MapOf({{"cursor", "\xc0"}, {"sprites", "\x90"}}), nullptr, false},
      {"cursor missing", MapOf({{"sprites", "\x90"}}), "Scene: the entry \"cursor\" that every save holds is missing",
       false},
      {"sprites nil", MapOf({{"sprites", "\xc0"}, {"cursor", "\xc0"}}),
       "Scene: the entry \"sprites\" that every save holds is nil", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacedScene scene;
    scene.cursor.emplace();
    Reader reader(c.bytes);
    base::Result<> read = ReadSaved(reader, scene, PlacedScene{});
    if (c.error != nullptr) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().Message(), c.error);
      EXPECT_TRUE(scene.cursor) << "a failed read changes nothing";
      continue;
    }
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(scene.cursor.has_value(), c.cursor);
    if (c.cursor) {
      EXPECT_EQ(scene.cursor->frame, 2);
    }
  }
}

}  // namespace
}  // namespace easymsgpack
