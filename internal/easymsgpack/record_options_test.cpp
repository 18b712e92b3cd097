// The options of declarative records: strict keys, the one text for the
// reader's failures, after-read hooks on the record and on a field, aliases,
// computed members, ignored keys and the own-codec form.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/hex_test_util.h"

namespace easymsgpack {
namespace {

using testutil::FromHex;
using testutil::MapOf;

// The encoded value as raw bytes, ready to stand as a value in MapOf or, in a list, after a
// hand-written list head.
std::string Int(int64_t value) {
  Writer writer;
  writer.WriteInt(value);
  return writer.Take();
}

std::string TextOf(std::string_view text) {
  Writer writer;
  writer.WriteString(text);
  return writer.Take();
}

// "total" is no key: the hook sums the two keys after the last one, so the
// keys may come in any order; it refuses a negative total.
template <class Self>
struct SumFields {
  int64_t a = 0;
  int64_t b = 0;
  int64_t total = 0;

  // Stores the sum before judging it, so a refused record still holds the negative total. A key
  // that was not read counts with the value its member already had.
  base::Result<> Total() {
    total = a + b;
    if (total < 0) return base::Fail("test: negative total %d", total);
    return {};
  }
};

// The lenient record: a key its table does not name is passed over with its value, and "total" is
// such a key, since Computed gives the member none.
struct Sum : SumFields<Sum> {
  static constexpr auto MsgpackFields() {
    return Record<Sum>("Sum", Field("a", &Sum::a), Field("b", &Sum::b), Computed(&Sum::total))
        .AfterRead<&Sum::Total>();
  }
};

// StrictKeys without a text refuses with the default one, "StrictSum: unknown key: ...", and
// refuses "total" in the same way.
struct StrictSum : SumFields<StrictSum> {
  static constexpr auto MsgpackFields() {
    return Record<StrictSum>("StrictSum", Field("a", &StrictSum::a), Field("b", &StrictSum::b),
                             Computed(&StrictSum::total))
        .StrictKeys()
        .AfterRead<&StrictSum::Total>();
  }
};

// Names its failures itself, as the argument records do.
struct OwnTexts : SumFields<OwnTexts> {
  // The reader's failure is put into the second text without the field path, so a bad "a" does not
  // show which field it was. An unknown key gets only the first text, and the hook's failure
  // neither.
  static constexpr auto MsgpackFields() {
    return Record<OwnTexts>("OwnTexts", Field("a", &OwnTexts::a), Field("b", &OwnTexts::b),
                            Computed(&OwnTexts::total))
        .StrictKeys("test: %s.Read: invalid argument: %q")
        .ReadFailures("test: %s.Read failed: %w")
        .AfterRead<&OwnTexts::Total>();
  }
};

// Holds Sum both directly and in a list, to show that the hook of a nested record runs for each
// one read and that its failure gets the outer path.
struct Outer {
  Sum sum;
  std::vector<Sum> list;
  static constexpr auto MsgpackFields() {
    return Record<Outer>("Outer", Field("sum", &Outer::sum), Field("list", &Outer::list));
  }
};

// A code checked at its key (under "code" or "c"), a count, and a key of
// older writers passed over.
struct Checked {
  std::string code;
  int64_t count = 0;
  int64_t checks = 0;  // how often the hook ran

  // Runs once for each key read into the member, under either name, and not at all when neither
  // comes. A record without a code therefore reads, though the empty code would be refused here.
  // The count goes up before the check, so refused runs count too.
  base::Result<> CheckCode() {
    ++checks;
    if (code.size() != 2) return base::Fail("test: bad code %q", code);
    return {};
  }
  // With strict keys, "old" would be refused like any other unknown key if Ignored did not name
  // it.
  static constexpr auto MsgpackFields() {
    return Record<Checked>("Checked", Field("code", &Checked::code).Alias("c").AfterRead<&Checked::CheckCode>(),
                           Field("count", &Checked::count), Ignored("old"), Computed(&Checked::checks))
        .StrictKeys()
        .ReadFailures("test: %s failed: %w");
  }
};

TEST(RecordOptionsTest, StrictKeysRefuseWhatOtherRecordsSkip) {
  struct Case {
    const char* name;
    std::string input;
    int64_t total;             // when read
    const char* lenient;       // Sum's failure, "" when read
    const char* strict;        // StrictSum's
    const char* own_texts;     // OwnTexts'
  };
  // The total is compared only for records whose failure is "". For the input {"total": 9} it is
  // 0: Sum skips the key, and the hook then stores 0 + 0. In the case cut short, "z" announces a
  // list of five elements and the input ends at byte 6; Sum meets that end while skipping the
  // value, but the strict records refuse at the key, before looking at the value.
  const Case cases[] = {
      {"known keys in any order", MapOf({{"b", Int(2)}, {"a", Int(40)}}), 42, "", "", ""},
      {"an unknown key between known ones", MapOf({{"a", Int(1)}, {"extra", FromHex("92 01 02")}, {"b", Int(2)}}), 3,
       "", "StrictSum: unknown key: \"extra\"", "test: OwnTexts.Read: invalid argument: \"extra\""},
      {"the computed member's name is no key", MapOf({{"total", Int(9)}}), 0, "",
       "StrictSum: unknown key: \"total\"", "test: OwnTexts.Read: invalid argument: \"total\""},
      {"an empty key", MapOf({{"", Int(9)}, {"a", Int(1)}}), 1, "", "StrictSum: unknown key: \"\"",
       "test: OwnTexts.Read: invalid argument: \"\""},
      {"an unknown key's value cut short", FromHex("81 a1 7a dc 00 05"), 0,
       "Sum.z: msgpack: unexpected end of input at offset 6", "StrictSum: unknown key: \"z\"",
       "test: OwnTexts.Read: invalid argument: \"z\""},
      {"a value of the wrong form", MapOf({{"a", TextOf("x")}}), 0,
       "Sum.a: msgpack: expected an integer, found fixstr (0xa1) at offset 3",
       "StrictSum.a: msgpack: expected an integer, found fixstr (0xa1) at offset 3",
       "test: OwnTexts.Read failed: msgpack: expected an integer, found fixstr (0xa1) at offset 3"},
      {"a key that is no text", FromHex("81 01 01"), 0,
       "Sum: key: msgpack: expected a string, found positive fixint (0x01) at offset 1",
       "StrictSum: key: msgpack: expected a string, found positive fixint (0x01) at offset 1",
       "test: OwnTexts.Read failed: msgpack: expected a string, found positive fixint (0x01) at offset 1"},
      {"not a map", FromHex("91 01"), 0, "Sum: msgpack: expected a map, found fixarray (0x91) at offset 0",
       "StrictSum: msgpack: expected a map, found fixarray (0x91) at offset 0",
       "test: OwnTexts.Read failed: msgpack: expected a map, found fixarray (0x91) at offset 0"},
      {"the hook refuses", MapOf({{"a", Int(-5)}}), 0, "test: negative total -5", "test: negative total -5",
       "test: negative total -5"},
  };
  for (const Case& c : cases) {
    // The record is taken by value, so each check reads into a fresh one. A failed ASSERT returns
    // from this lambda only, and the other two records are still checked.
    auto check = [&](auto record, const char* failure, const char* which) {
      base::Result<> read = Unmarshal(c.input, record);
      if (*failure == '\0') {
        ASSERT_TRUE(read) << c.name << " (" << which << "): " << read.error().Message();
        EXPECT_EQ(record.total, c.total) << c.name << " (" << which << ")";
      } else {
        ASSERT_FALSE(read) << c.name << " (" << which << ")";
        EXPECT_EQ(read.error().Message(), failure) << c.name << " (" << which << ")";
      }
    };
    check(Sum{}, c.lenient, "lenient");
    check(StrictSum{}, c.strict, "strict");
    check(OwnTexts{}, c.own_texts, "own texts");
  }
}

TEST(RecordOptionsTest, TheHookRunsAfterNilToo) {
  Sum sum;
  // Nil leaves both members as they are, so the hook sums 4 + 5; without the hook the total would
  // stay 0.
  sum.a = 4;
  sum.b = 5;
  ASSERT_TRUE(Unmarshal(FromHex("c0"), sum));
  EXPECT_EQ(sum.total, 9);
}

TEST(RecordOptionsTest, HookFailuresAreNamedByTheFieldPath) {
  struct Case {
    const char* name;
    std::string input;
    const char* failure;
  };
  // The hook's text comes without the name "Sum": only the outer field and, in a list, the index
  // from zero go before it. In the second case element 0 totals 1 and passes, and element 1 totals
  // 0 - 7 and is refused.
  const Case cases[] = {
      {"a record field", MapOf({{"sum", MapOf({{"a", Int(-1)}})}}), "Outer.sum: test: negative total -1"},
      {"an element of a list",
       MapOf({{"list", FromHex("92") + MapOf({{"a", Int(1)}}) + MapOf({{"b", Int(-7)}})}}),
       "Outer.list: index 1: test: negative total -7"},
  };
  for (const Case& c : cases) {
    Outer outer;
    base::Result<> read = Unmarshal(c.input, outer);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().Message(), c.failure) << c.name;
  }
  // The good case: the hook has also run on an element the list made while reading, 1 + 2 = 3.
  Outer outer;
  ASSERT_TRUE(Unmarshal(MapOf({{"list", FromHex("91") + MapOf({{"a", Int(1)}, {"b", Int(2)}})}}), outer));
  ASSERT_EQ(outer.list.size(), 1u);
  EXPECT_EQ(outer.list[0].total, 3);
}

TEST(RecordOptionsTest, FieldHooksAliasesAndIgnoredKeys) {
  struct Case {
    const char* name;
    std::string input;
    const char* failure;  // "" when read
    std::string code;
    int64_t count;
    int64_t checks;
  };
  // In the first case the hook runs for "code" and again for "c", hence two checks and the later
  // value "cd". In the last case the text is the reader's, not "test: bad code", which shows that
  // the hook did not run on a value that failed to read.
  const Case cases[] = {
      {"the alias is read into the member, the last key wins",
       MapOf({{"code", TextOf("ab")}, {"count", Int(3)}, {"c", TextOf("cd")}}), "", "cd", 3, 2},
      {"an ignored key is passed over whatever it holds",
       MapOf({{"old", MapOf({{"deep", FromHex("93 01 02 03")}})}, {"count", Int(1)}}), "", "", 1, 0},
      // The hook's failure comes as it is and stops the read at its key:
      // the bad count after it is never reached.
      {"the field hook refuses at its key", MapOf({{"c", TextOf("abc")}, {"count", TextOf("x")}}),
       "test: bad code \"abc\"", "", 0, 0},
      {"a good code does not mend a bad one before it", MapOf({{"code", TextOf("x")}, {"code", TextOf("ok")}}),
       "test: bad code \"x\"", "", 0, 0},
      {"the reader's failure inside an ignored key", FromHex("81 a3 6f 6c 64 92 01"),
       "test: Checked failed: msgpack: unexpected end of input at offset 6", "", 0, 0},
      {"a reader failure is not handed to the hook", MapOf({{"code", Int(1)}}),
       "test: Checked failed: msgpack: expected a string, found positive fixint (0x01) at offset 6", "", 0, 0},
  };
  for (const Case& c : cases) {
    Checked checked;
    base::Result<> read = Unmarshal(c.input, checked);
    // A failing case ends here, so the code, count and checks given in its row are not compared.
    if (*c.failure != '\0') {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().Message(), c.failure) << c.name;
      continue;
    }
    ASSERT_TRUE(read) << c.name << ": " << read.error().Message();
    EXPECT_EQ(checked.code, c.code) << c.name;
    EXPECT_EQ(checked.count, c.count) << c.name;
    EXPECT_EQ(checked.checks, c.checks) << c.name;
  }
}

enum class Mode { kOff, kOn };
// The first text is the failure for a name outside the list, with that name quoted in it.
constexpr auto MsgpackEnumNames(Mode) {
  return Names<Mode>({{Mode::kOff, "off"}, {Mode::kOn, "on"}}, "test: unknown mode: %q", "test: mode %d");
}

// Both members start as kOn, so that a kOff after the read can only have come from the input.
struct Modes {
  Mode generic = Mode::kOn;
  Mode own = Mode::kOn;
  static constexpr auto MsgpackFields() {
    return Record<Modes>("Modes", Field("generic", &Modes::generic), Field("own", &Modes::own, kOwnCodec));
  }
};

TEST(RecordOptionsTest, TheOwnCodecFormHandsNilToTheCodec) {
  Modes modes;
  // Nil for an enum field sets it to the zero value, here kOff, unlike nil for a whole record,
  // which leaves the members as they were.
  ASSERT_TRUE(Unmarshal(MapOf({{"generic", FromHex("c0")}, {"own", TextOf("off")}}), modes));
  EXPECT_EQ(modes.generic, Mode::kOff);  // nil is the zero value
  EXPECT_EQ(modes.own, Mode::kOff);

  // With kOwnCodec nil is not turned into the zero value first: the enum's codec gets it, takes it
  // as an empty name, and refuses it as it would any unknown one.
  base::Result<> read = Unmarshal(MapOf({{"own", FromHex("c0")}}), modes);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(), "Modes.own: test: unknown mode: \"\"");

  // Written by the same names either way.
  base::Result<std::string> bytes = Marshal(Modes{});
  ASSERT_TRUE(bytes);
  // The own-codec form changes how nil is read; the bytes written are the same for both fields.
  EXPECT_EQ(*bytes, MapOf({{"generic", TextOf("on")}, {"own", TextOf("on")}}));
}

}  // namespace
}  // namespace easymsgpack
