/*
 * Runs FlagSet against a small set of text and bool flags. Tables of argument lists cover
 * successful parses and error messages, and the remaining tests compare the usage text in full and
 * check the help and redefinition paths. Each table row builds its own set, because parsed values
 * stay in a set.
 */
#include "internal/flags/flags.h"

#include <gtest/gtest.h>

#include "base/fatal.h"

namespace flags {
namespace {

// The player's own flags.
struct PlayerFlags {
  // Must stay the first member: members are initialised in declaration order, and the pointers
  // below come from registering in this set.
  FlagSet set{"player"};
  std::string* cpuprofile = set.String("cpuprofile", "", "write cpu profile to directory");
  std::string* trace = set.String("trace", "", "write trace output to directory");
  std::string* playmode = set.String("playmode", "release", "play mode");
  bool* skip_splash = set.Bool("skip-splash", false, "whether to skip the splash screen");
};

// The rows also fix the less obvious rules: a text flag swallows "-skip-splash" as its value, a
// repeated flag keeps the last value given, and a flag after the first ordinary argument stays
// unparsed in the rest.
TEST(Flags, ParsesFlagsUpToTheFirstOtherArgument) {
  struct Case {
    std::vector<std::string> args;
    bool skip;
    std::string trace, cpuprofile, playmode;
    std::vector<std::string> rest;
  } cases[] = {
      {{}, false, "", "", "release", {}},
      {{"-skip-splash", "data"}, true, "", "", "release", {"data"}},
      {{"--trace=dir", "-cpuprofile", "x", "-playmode=debug", "data", "more"}, false, "dir", "x", "debug", {"data", "more"}},
      {{"data", "-skip-splash"}, false, "", "", "release", {"data", "-skip-splash"}},
      {{"-trace", "-skip-splash"}, false, "-skip-splash", "", "release", {}},
      {{"-skip-splash=false", "-skip-splash=T"}, true, "", "", "release", {}},
      {{"-skip-splash=0"}, false, "", "", "release", {}},
      {{"--", "-skip-splash"}, false, "", "", "release", {"-skip-splash"}},
      {{"-", "x"}, false, "", "", "release", {"-", "x"}},
      {{"-trace="}, false, "", "", "release", {}},
  };
  for (const auto& c : cases) {
    // Adds the row's arguments to the message of a failure below, which would otherwise not show
    // which case broke.
    SCOPED_TRACE(testing::PrintToString(c.args));
    PlayerFlags f;
    auto parsed = f.set.Parse(c.args);
    // Ends the whole test at the first row that fails to parse, so later rows are not run.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().Message();
    EXPECT_EQ(*f.skip_splash, c.skip);
    EXPECT_EQ(*f.trace, c.trace);
    EXPECT_EQ(*f.cpuprofile, c.cpuprofile);
    EXPECT_EQ(*f.playmode, c.playmode);
    EXPECT_EQ(f.set.Args(), c.rest);
  }
}

// An empty error text marks a row that must parse; the "data" row shows that an ordinary argument
// is not taken for an undefined flag.
TEST(Flags, UndefinedFlagsAndMalformedValuesAreErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-bogus"}, "flag provided but not defined: -bogus"},
      {{"data"}, ""},
      {{"-skip-splash=maybe"}, "invalid boolean value \"maybe\" for -skip-splash: parse error"},
      {{"-trace"}, "flag needs an argument: -trace"},
      {{"---x"}, "bad flag syntax: ---x"},
      {{"-=x"}, "bad flag syntax: -=x"},
  };
  for (const auto& c : cases) {
    PlayerFlags f;
    auto parsed = f.set.Parse(c.args);
    EXPECT_EQ(parsed ? "" : parsed.error().Message(), c.error) << testing::PrintToString(c.args);
  }
}

TEST(Flags, HelpIsAskedForByHAndHelp) {
  for (std::string arg : {"-h", "-help", "--help", "--h"}) {
    PlayerFlags f;
    // The temporary vector lives until the end of this statement, which is long enough because
    // Parse copies what it keeps.
    auto parsed = f.set.Parse(std::vector<std::string>{arg});
    ASSERT_FALSE(parsed.has_value()) << arg;
    EXPECT_TRUE(parsed.error().Is(ErrHelp)) << arg;
  }
}

// "q" is registered last yet listed between "playmode" and "skip-splash", so the order comes from
// the names. Defaults of false or empty text print no "(default ...)" part.
TEST(Flags, UsageListsEveryFlagByName) {
  PlayerFlags f;
  (void)f.set.Bool("q", false, "quiet");
  EXPECT_EQ(f.set.Usage(),
            "Usage of player:\n"
            "  -cpuprofile string\n"
            "    \twrite cpu profile to directory\n"
            "  -playmode string\n"
            "    \tplay mode (default \"release\")\n"
            "  -q\tquiet\n"
            "  -skip-splash\n"
            "    \twhether to skip the splash screen\n"
            "  -trace string\n"
            "    \twrite trace output to directory\n");
}

TEST(Flags, TheUsageNamesTheArgumentsWhenTheyAreGiven) {
  FlagSet set("player");
  (void)set.Bool("q", false, "quiet");
  // The details end with their own newline and the usage format adds another, which makes the
  // blank line before "Flags:" in the expected text.
  set.SetArgumentsUsage("[data folder]", "  data folder\tthe game's folder (default: the working folder)\n");
  EXPECT_EQ(set.Usage(),
            "Usage: player [flags] [data folder]\n"
            "  data folder\tthe game's folder (default: the working folder)\n"
            "\n"
            "Flags:\n"
            "  -q\tquiet\n");
}

// The name is taken by a text flag and registered again as a bool, which shows that both kinds
// share one set of names.
TEST(Flags, ARedefinedFlagStopsTheProgram) {
  PlayerFlags f;
  try {
    (void)f.set.Bool("trace", false, "again");
    // Reached only if the second registration returns; the stop is expected to arrive as a
    // base::Panic exception instead.
    FAIL() << "no stop";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(panic.message(), "flag redefined: trace");
  }
}

}  // namespace
}  // namespace flags
