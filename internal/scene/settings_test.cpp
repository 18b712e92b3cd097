// The saved forms of the settings and the permanent data: byte for byte
// against hand-written bytes, read back, read from another writer's forms
// (python3-msgpack, testdata/saved_forms.py) and refused when damaged.
//
// SCENE_WRITE_FIXTURES=1 makes the cross-check write
// testdata/encoder_saved_forms.msgpack afresh instead of comparing.
#include "internal/scene/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>

#include "base/testing.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace scene {
namespace {

using easymsgpack::testutil::FromHex;
using easymsgpack::testutil::ToHex;

// The hex helpers and the MessagePack writer work with strings, the codec under test with byte
// vectors; Text and Bytes copy between them unchanged.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The keys in order, as fixstr: length byte and text.
const std::string BGMMute = "a7 62676d4d757465";                       // "bgmMute"
const std::string SEMute = "a6 73654d757465";                          // "seMute"
// The first byte is a0 plus the length: 17 letters make b1. A key that changes in length needs a
// new first byte too.
const std::string VibrationDisabled = "b1 766962726174696f6e44697361626c6564";  // "vibrationDisabled"
const std::string GamepadStyle = "ac 67616d65706164537479 6c65";       // "gamepadStyle"
const std::string Fullscreen = "aa 66756c6c73637265656e";              // "fullscreen"
const std::string Minigame = "a8 6d696e6967616d65";                    // "minigame"
const std::string Variables = "a9 7661726961626c6573";                 // "variables"
const std::string Score = "a5 73636f7265";                             // "score"
const std::string LastActiveAt = "ac 6c617374416374697665 4174";       // "lastActiveAt"

// The expected bytes are spelled out by hand, so a writer and a reader that are wrong in the same
// way still fail here, which a round trip alone would miss. 85 opens a map of five keys.
TEST(SavedForms, SettingsByteForByte) {
  // The third case's mutes lie outside 0-100 and still round-trip, since neither encoding nor
  // decoding checks ranges.
  struct Case {
    Settings settings;
    std::string hex;
  } cases[] = {
      {Settings(), "85 " + BGMMute + " 00 " + SEMute + " 00 " + VibrationDisabled + " c2 " + GamepadStyle + " a0 " +
                       Fullscreen + " c2"},
      // Shortest integer forms: 60, 200 (uint 8), -5 (negative fixint), 70000 (uint 32).
      {Settings{60, 200, true, "right-action", true},
       "85 " + BGMMute + " 3c " + SEMute + " cc c8 " + VibrationDisabled + " c3 " + GamepadStyle +
           " ac 72696768742d616374696f6e " + Fullscreen + " c3"},
      {Settings{-5, 70000, false, "bottom-action", false},
       "85 " + BGMMute + " fb " + SEMute + " ce 00 01 11 70 " + VibrationDisabled + " c2 " + GamepadStyle +
           " ad 626f74746f6d2d616374696f6e " + Fullscreen + " c2"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> encoded = EncodeSettings(c.settings);
    // FromHex and ToHex bring the expected text to one spacing, so the blanks in the constants do
    // not count.
    EXPECT_EQ(ToHex(Text(encoded)), ToHex(FromHex(c.hex)));
    EXPECT_EQ(DecodeSettings(encoded).value(), c.settings);
  }
}

TEST(SavedForms, PermanentByteForByte) {
  // Ids are positions in the list, so the two empty places before the record must be written as c0
  // each; left out, id 2 would read back as id 0.
  Permanent grown;
  grown.Minigames = {std::nullopt, std::nullopt, MinigameData{40, 1700000000}};
  grown.Variables = {0, -1, 5};
  struct Case {
    Permanent permanent;
    std::string hex;
  } cases[] = {
      // Lists never set are nil.
      {Permanent(), "82 " + Minigame + " c0 " + Variables + " c0"},
      // int64 values in the nine-byte form, the score in the shortest.
      {grown, "82 " + Minigame + " 93 c0 c0 82 " + Score + " 28 " + LastActiveAt + " d3 00 00 00 00 65 53 f1 00 " +
                  Variables + " 93 d3 00 00 00 00 00 00 00 00 d3 ff ff ff ff ff ff ff ff d3 00 00 00 00 00 00 00 05"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> encoded = EncodePermanent(c.permanent);
    EXPECT_EQ(ToHex(Text(encoded)), ToHex(FromHex(c.hex)));
    EXPECT_EQ(DecodePermanent(encoded).value(), c.permanent);
  }
}

TEST(SavedForms, ReadersSkipUnknownKeysAndLeaveMissingOnesAtZero) {
  // The unknown key's value is an array, which has to be skipped whole; stopping after its header
  // would take 01 for the next key.
  const std::string settings = "82 a6 667574757265 93 01 02 03 " + SEMute + " 0a";  // {"future": [1,2,3], "seMute": 10}
  EXPECT_EQ(DecodeSettings(Bytes(FromHex(settings))).value(), (Settings{0, 10, false, "", false}));
  // 1 and 256 come in one and three bytes here, not the nine that our writer uses, and must read
  // as the same numbers.
  const std::string permanent = "81 " + Variables + " 92 01 cd 01 00";  // {"variables": [1, 256]}
  EXPECT_EQ(DecodePermanent(Bytes(FromHex(permanent)))->Variables, (std::vector<int64_t>{1, 256}));
}

// A mute is 100 minus a volume of 0 to 100: the ends are good, anything
// past them is damage, the int's own ends included.
TEST(SavedForms, VolumesOutsideZeroToHundredAreDamage) {
  // Each bad case spoils one mute and leaves the other at 0, so both fields are shown to be
  // checked by themselves.
  struct Case {
    int64_t bgmMute, seMute;
    bool good;
  } cases[] = {
      {0, 0, true},
      {100, 100, true},
      {50, 0, true},
      {-1, 0, false},
      {0, 101, false},
      {-1000, 0, false},
      {0, INT64_MIN, false},
      {INT64_MAX, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bgmMute << " " << c.seMute);
    const Settings settings{c.bgmMute, c.seMute, false, "", false};
    // EncodeSettings writes out-of-range mutes without complaint, which lets the test build such a
    // document; the check on the bytes and the check on the struct must agree.
    EXPECT_EQ(CheckSettings(EncodeSettings(settings)).has_value(), c.good);
    EXPECT_EQ(CheckVolumes(settings).has_value(), c.good);
  }
  EXPECT_EQ(CheckSettings(EncodeSettings(Settings{-1000, 0, false, "", false})).error().Message(),
            "scene: Settings.bgmMute: -1000 is outside 0-100");
}

TEST(SavedForms, DamagedDocumentsAreRefused) {
  const std::string good = Text(EncodeSettings(Settings{1, 2, false, "", false}));
  // Dropping three bytes removes the last value and two letters of "fullscreen": the key announces
  // ten letters and eight are left.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a map", FromHex("93 01 02 03")},
      {"truncated", good.substr(0, good.size() - 3)},
      {"bytes after the record", good + FromHex("c0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(CheckSettings(Bytes(c.bytes)));
    // To CheckPermanent the settings keys are unknown and skipped, so it is the cut and the extra
    // byte that it refuses, not the keys.
    EXPECT_FALSE(CheckPermanent(Bytes(c.bytes)));
  }
  EXPECT_FALSE(CheckSettings(Bytes(FromHex("81 " + BGMMute + " a1 78")))) << "a text for a number";
  // The float is 1.0: a whole number within the range is refused all the same when it is not in an
  // integer form.
  EXPECT_FALSE(CheckSettings(Bytes(FromHex("81 " + BGMMute + " cb 3f f0 00 00 00 00 00 00")))) << "a float";
  base::Result<void> trailing = CheckSettings(Bytes(good + FromHex("c0")));
  EXPECT_EQ(trailing.error().Message(), "scene: Settings: 1 bytes after the record");
  EXPECT_TRUE(CheckSettings(Bytes(good)));
  // An empty settings file is read as no record, as the manager reads it;
  // an empty permanent file is damage, which its backup replaces.
  EXPECT_FALSE(DecodeSettings({}));
  EXPECT_TRUE(CheckSettings({}));
  EXPECT_FALSE(CheckPermanent({}));
  // One minigame whose score is true: a wrong type inside a list element fails the whole document.
  EXPECT_FALSE(CheckPermanent(Bytes(FromHex("81 " + Minigame + " 91 81 " + Score + " c3"))));
}

// ---- the cross-check with python3-msgpack ----

std::string PackEntries(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  easymsgpack::Writer writer;
  writer.WriteArrayHeader(entries.size());
  for (const auto& [name, form] : entries) {
    writer.WriteArrayHeader(2);
    writer.WriteString(name);
    // The record is already MessagePack, so it goes in raw and nests as a map; WriteString would
    // wrap it as text.
    writer.WriteRaw(Text(form));
  }
  return writer.Take();
}

TEST(SavedFormsCrosscheck, OurWritersWriteTheCommittedBytes) {
  Permanent grown;
  grown.Minigames = {std::nullopt, MinigameData{7, -1}};
  grown.Variables = {INT64_MIN, 1, INT64_MAX};
  const std::string packed = PackEntries({{"settings", EncodeSettings(Settings{40, 0, true, "right-action", true})},
                                          {"settings of a new game", EncodeSettings(Settings())},
                                          {"permanent", EncodePermanent(grown)},
                                          {"permanent of a new game", EncodePermanent(Permanent())}});
  const std::string path = "testdata/encoder_saved_forms.msgpack";
  // Exactly "1" rewrites the fixture; the run is then marked skipped, not passed, because nothing
  // was compared. The path is relative, so the test depends on its working directory.
  if (const char* write = std::getenv("SCENE_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1") {
    std::ofstream(path, std::ios::binary) << packed;
    GTEST_SKIP() << "wrote " << path;
  }
  EXPECT_EQ(ToHex(base::ReadTestFile(path)), ToHex(packed));
}

TEST(SavedFormsCrosscheck, OurReadersReadPythonsForms) {
  const std::string bytes = base::ReadTestFile("testdata/python_saved_forms.msgpack");
  std::map<std::string, std::vector<uint8_t>> forms;
  easymsgpack::Reader reader(bytes);
  // An unreadable header counts as no entries, which the size check after the loop turns into a
  // failure.
  const int64_t n = reader.ReadArrayLen().value_or(0);
  for (int64_t i = 0; i < n; ++i) {
    EXPECT_EQ(reader.ReadArrayLen().value_or(0), 2);
    const std::string name(reader.ReadString().value_or(""));
    forms[name] = Bytes(std::string(reader.ReadRaw().value_or("")));
  }
  // ASSERT stops the test here; going on, operator[] would add an empty form for a missing name,
  // and decoding that would fail.
  ASSERT_EQ(forms.size(), 3u);
  // The seMute of 300 is read as it stands, since DecodeSettings checks no range; CheckSettings
  // would refuse this form.
  EXPECT_EQ(DecodeSettings(forms["settings"]).value(), (Settings{25, 300, true, "right-action", true}));
  const Permanent permanent = DecodePermanent(forms["permanent"]).value();
  EXPECT_EQ(permanent.Minigames,
            (std::vector<std::optional<MinigameData>>{std::nullopt, MinigameData{70000, 1700000000}}));
  EXPECT_EQ(permanent.Variables, (std::vector<int64_t>{1, -2, int64_t{1} << 40, INT64_MIN}));
  EXPECT_EQ(DecodePermanent(forms["permanent with nil lists"]).value(), Permanent());
}

}  // namespace
}  // namespace scene
