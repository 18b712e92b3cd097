// The typing effect frame by frame: pace and pauses, the player's skip and
// close, the end mark, a delay of 0, texts that change, the typing sound,
// damaged UTF-8, and colour changes drawn where they belong.
#include "internal/typingeffect/typingeffect.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/lang/lang.h"
#include "internal/typingeffect/testing/scripted.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"
#include "veskel/text/testing/gl.h"

namespace typingeffect {
namespace {

::testing::Environment* const environment = veskel::glframe::AddEnvironment();

using testing::TextID;

// Tests change texts, values, input and language here between frames, then read ShownBytes. That
// count is in bytes of VisibleContent, not in characters, which matters for text that is not
// ASCII.
class TypingEffectTest : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so lang_ has its state ready before lang::Set uses it.
  // Tests in another language call lang::Set again in their body.
  void SetUp() override { lang::Set(languagetag::Language::MustParse("en")); }

  // An effect over the text, with its first SetContent done.
  TypingEffect Effect(const std::string& text, int64_t delay, std::string sound = "", bool byInput = true,
                      const std::string& language = "en") {
    // The text is stored under one language, so a test that passes one other than "en" also
    // switches language_ to it first.
    testing::SetTexts(game_, {{TextID(1), language, text}});
    TypingEffect effect(host_, TextID(1), delay, std::move(sound), 7, byInput);
    // With a delay of 0 this call already shows the text up to the first pause, before any Update.
    effect.SetContent(game_, values_);
    return effect;
  }
  // One frame as a window runs it: the text first, then the typing.
  void Frame(TypingEffect& effect) {
    // SetContent comes first so that a changed value is in the text before Update types from it.
    // Next comes last, so a press scripted before Frame is still there when Update looks for it.
    effect.SetContent(game_, values_);
    effect.Update();
    input_.Next();
  }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  testing::ScriptedInput input_;
  testing::SoundLog sounds_;
  testing::FixedLanguage language_{"en"};
  // Points at the three members above, so an effect made from it must not outlive the fixture.
  Host host_{&input_, &sounds_, &language_};
  testing::MapValues values_;
  data::Game game_;
};

TEST_F(TypingEffectTest, TypesOneCharacterPerDelayAndPausesAtControls) {
  TypingEffect effect = Effect("Hi\\.yo", 2);
  EXPECT_EQ(effect.VisibleContent(), "Hiyo");
  std::vector<int> typedOn;  // the updates after which one more byte shows
  int64_t shown = effect.ShownBytes();
  int allShownAt = 0;
  for (int update = 1; update <= 30; ++update) {
    Frame(effect);
    if (effect.ShownBytes() != shown) typedOn.push_back(update);
    shown = effect.ShownBytes();
    if (allShownAt == 0 && effect.AllContentsShown()) allShownAt = update;
  }
  // Delay 2 types "H" on update 2 and "i" on 4. The pause is taken on update 6 and lasts 15
  // frames, so "y" shows on 21 and "o" two updates later, on 23.
  EXPECT_EQ(typedOn, (std::vector<int>{2, 4, 21, 23}));
  EXPECT_EQ(allShownAt, 23);
  EXPECT_FALSE(effect.IsTerminated()) << "it waits for the player";

  // The pause is taken on the sixth update, whose frame does not look at
  // the player's press; a press in the next frame shows the rest.
  TypingEffect paused = Effect("Hi\\.yo", 2);
  for (int update = 1; update <= 5; ++update) Frame(paused);
  input_.Press("action");
  Frame(paused);
  EXPECT_EQ(paused.ShownBytes(), 2) << "the press in the pause's frame";
  input_.Press("action");
  Frame(paused);
  EXPECT_EQ(paused.ShownBytes(), 4) << "the press after it";
}

// The pointer cases sit on both sides of the header's lower edge: y 47 is still the header and y
// 48 the first row below it.
TEST_F(TypingEffectTest, ThePlayerShowsTheRestAtOnceThenCloses) {
  struct Case {
    std::string name;
    std::function<void(testing::ScriptedInput&)> ask;
    bool asks;
  };
  for (const Case& c : {
           Case{"action", [](auto& in) { in.Press("action"); }, true},
           Case{"cancel", [](auto& in) { in.Press("cancel"); }, true},
           Case{"a press below the header", [](auto& in) { in.PressPointer(10, 48); }, true},
           Case{"a press on the header", [](auto& in) { in.PressPointer(10, 47); }, false},
           Case{"another key", [](auto& in) { in.Press("up"); }, false},
       }) {
    SCOPED_TRACE(c.name);
    // The visible text is "Hello" and "there", 10 bytes, with a pause between them that a skip has
    // to pass as well.
    TypingEffect effect = Effect("Hello\\|there", 2);
    for (int i = 0; i < 3; ++i) Frame(effect);
    // Three updates at delay 2 show one byte and the next is due on the fourth, so a case that
    // does not skip stays far below 10.
    ASSERT_EQ(effect.ShownBytes(), 1);
    c.ask(input_);
    Frame(effect);
    if (!c.asks) {
      EXPECT_LT(effect.ShownBytes(), 10);
      continue;
    }
    EXPECT_EQ(effect.ShownBytes(), 10) << "the rest, past the pause";
    EXPECT_FALSE(effect.AllContentsShown()) << "one frame passes before the next request closes it";
    // This frame carries no press. It lets AllContentsShown turn true, after which the request
    // that skipped before now closes.
    Frame(effect);
    EXPECT_TRUE(effect.AllContentsShown());
    EXPECT_FALSE(effect.IsTerminated());
    c.ask(input_);
    Frame(effect);
    EXPECT_TRUE(effect.IsTerminated());
  }
}

TEST_F(TypingEffectTest, TheEndMarkCannotBeSkippedAndEndsTheTextByItself) {
  // The effect has input control, so closing without an accepted press comes from the end mark.
  // Delay 1 types one byte in the first frame; a skip would have shown both.
  TypingEffect effect = Effect("Hi\\^ hidden", 1);
  EXPECT_EQ(effect.VisibleContent(), "Hi");
  input_.Press("action");
  Frame(effect);
  EXPECT_EQ(effect.ShownBytes(), 1) << "action does not skip";
  EXPECT_FALSE(effect.IsTerminated());
  input_.Press("action");
  Frame(effect);
  EXPECT_EQ(effect.ShownBytes(), 2);
  EXPECT_TRUE(effect.IsTerminated()) << "terminated once everything before the mark is typed";
  for (int i = 0; i < 5; ++i) Frame(effect);
  EXPECT_EQ(effect.ShownBytes(), 2) << "nothing after the mark ever shows";
}

TEST_F(TypingEffectTest, DelayZeroShowsUpToThePauseAtOnce) {
  TypingEffect effect = Effect("ab\\.cd", 0);
  EXPECT_EQ(effect.ShownBytes(), 2);
  int restOn = 0;
  // Stops at the first update that shows all four bytes; restOn stays 0 if the pause does not end
  // within 20 updates.
  for (int update = 1; update <= 20 && restOn == 0; ++update) {
    Frame(effect);
    if (effect.ShownBytes() == 4) restOn = update;
  }
  EXPECT_EQ(restOn, 16) << "the pause's 15 frames, then the rest in one frame";
  EXPECT_TRUE(effect.AllContentsShown());
}

TEST_F(TypingEffectTest, ATextThatChangesIsShownWholeOnceTypingBegan) {
  values_.variables[1] = 5;
  // The value moves from 5 to 12 with no update between, so nothing is typed yet and the new text
  // starts at 0. Two frames then type "12", and the change to 7 finds typing under way.
  TypingEffect effect = Effect("\\v[1] apples", 1);
  values_.variables[1] = 12;
  effect.SetContent(game_, values_);
  EXPECT_EQ(effect.ShownBytes(), 0) << "not begun: starts over";
  Frame(effect);
  Frame(effect);
  ASSERT_EQ(effect.ShownBytes(), 2);
  values_.variables[1] = 7;
  Frame(effect);
  EXPECT_EQ(effect.VisibleContent(), "7 apples");
  EXPECT_EQ(effect.ShownBytes(), 8) << "begun: the new text shows whole";
}

// The value changes before each frame, as a running clock would. At delay 2 the first character
// needs two updates, so if a change restarted that wait, nothing would ever be typed; if a change
// reopened the text, the last press could not close it.
TEST_F(TypingEffectTest, AValueThatChangesEveryFrameNeitherHoldsTheTypingNorKeepsItOpen) {
  TypingEffect effect = Effect("Time: \\v[1]", 2);
  int frame = 0;
  auto tick = [&] {
    values_.variables[1] = ++frame;
    Frame(effect);
  };
  tick();
  tick();
  EXPECT_GT(effect.ShownBytes(), 0) << "typing began";
  tick();
  EXPECT_EQ(effect.VisibleContent(), "Time: 3");
  EXPECT_EQ(effect.ShownBytes(), 7) << "shown whole once a value changed";
  tick();
  EXPECT_TRUE(effect.AllContentsShown());
  input_.Press("action");
  tick();
  EXPECT_TRUE(effect.IsTerminated());
}

TEST_F(TypingEffectTest, TheTypingSoundPlaysOnEveryOtherPrintableCharacter) {
  struct Case {
    std::string text;
    int64_t delay;
    std::string sound;
    std::vector<std::string> playedAfter;  // the visible text typed when each sound played
  };
  // The sounds fall on characters 1, 3 and 5 of "abc d" and on 1 and 3 of "a\nb", which would
  // differ if the space or the newline were left out of the count. With delay 0 a whole part shows
  // at once and makes one sound.
  for (const Case& c : {
           Case{"abc d", 1, "type", {"a", "abc", "abc d"}},
           Case{"a\nb", 1, "type", {"a", "a\nb"}},
           Case{"abc d", 1, "", {}},
           Case{"abc\\.de", 0, "type", {"abc", "abcde"}},
       }) {
    SCOPED_TRACE(c.text);
    sounds_.played.clear();
    TypingEffect effect = Effect(c.text, c.delay, c.sound);
    std::vector<std::string> playedAfter;
    size_t heard = 0;
    auto note = [&] {
      // The index heard marks the sounds already noted, so each new one is paired with the text
      // typed at that moment.
      for (; heard < sounds_.played.size(); ++heard) {
        EXPECT_EQ(sounds_.played[heard], (std::pair<std::string, double>{"type", 0.2}));
        playedAfter.push_back(effect.VisibleContent().substr(0, static_cast<size_t>(effect.ShownBytes())));
      }
    };
    note();
    for (int i = 0; i < 30; ++i) {
      Frame(effect);
      note();
    }
    EXPECT_EQ(playedAfter, c.playedAfter);
  }
}

TEST_F(TypingEffectTest, WithoutInputControlItClosesItselfAndIgnoresThePlayer) {
  // The last argument takes input control away. The press then changes nothing, and the third
  // frame both types "c" and ends the effect.
  TypingEffect effect = Effect("abc", 1, "", false);
  input_.Press("action");
  Frame(effect);
  EXPECT_EQ(effect.ShownBytes(), 1) << "no skip";
  Frame(effect);
  Frame(effect);
  EXPECT_TRUE(effect.AllContentsShown());
  EXPECT_TRUE(effect.IsTerminated());
}

TEST_F(TypingEffectTest, DamagedUTF8ShowsReplacementCharactersAndEndsAtTheText) {
  TypingEffect effect = Effect("ab\xE3\x81", 1);
  // The two bytes begin a three-byte sequence that the text does not finish. Each becomes a U+FFFD
  // of three bytes, so 4 source bytes turn into 2 + 6 = 8 visible ones, and ShownBytes has to stop
  // at 8.
  EXPECT_EQ(effect.VisibleContent(), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
  for (int i = 0; i < 10; ++i) Frame(effect);
  EXPECT_TRUE(effect.AllContentsShown());
  EXPECT_EQ(effect.ShownBytes(), static_cast<int64_t>(effect.VisibleContent().size()));
}

TEST_F(TypingEffectTest, SizeIsTheTextAtScaleTwoInLayoutUnits) {
  EXPECT_EQ(Effect("Hello", 0).Size(), (std::pair<int64_t, int64_t>{20, 12}));
  // Control codes and the text after the end mark add no size: the widest line is "ab" at 8 units,
  // and two lines of 12 make 24.
  EXPECT_EQ(Effect("a\\.b\nc\\^ hidden", 0).Size(), (std::pair<int64_t, int64_t>{8, 24}));
  language_.Set("ja");
  // A wide glyph is 24 pixels at scale 2, or 8 units of 3 pixels, so two make 16.
  EXPECT_EQ(Effect("日本", 0, "", true, "ja").Size(), (std::pair<int64_t, int64_t>{16, 12}));
}

// The columns of the image that hold pure red pixels and those that hold
// any other ink.
std::pair<std::vector<bool>, std::vector<bool>> RedAndOtherInk(const veskel::Image& image) {
  // Pixels are four bytes each, row after row: in an image 96 wide, byte 400 belongs to pixel 100,
  // which is column 4. A column that holds both kinds of ink is set in both results.
  const std::vector<uint8_t> pix = veskel::text::testing::Pixels(image);
  const auto width = static_cast<size_t>(image.Size().first);
  std::vector<bool> red(width), other(width);
  for (size_t i = 0; i < pix.size(); i += 4) {
    if (pix[i + 3] == 0) continue;
    const size_t x = (i / 4) % width;
    (pix[i] == 255 && pix[i + 1] == 0 && pix[i + 2] == 0 ? red : other)[x] = true;
  }
  return {red, other};
}

// A colour change after a pause behind characters of several bytes lands
// on the character it follows in the text.
TEST_F(TypingEffectTest, AColourChangeAfterAPauseAndWideCharactersColoursItsOwnCharacter) {
  veskel::glframe::Frame frame;
  language_.Set("ja");
  lang::Set(languagetag::Language::MustParse("ja"));
  TypingEffect effect = Effect("日\\.本\\c[#f00]語\\c[0]日", 0, "", true, "ja");
  // The rest shows on the 16th frame, after the 15 of the pause, so 20 are enough.
  for (int i = 0; i < 20; ++i) Frame(effect);
  ASSERT_TRUE(effect.AllContentsShown());
  auto image = veskel::NewImage(96, 40);
  effect.Draw(*image, 0, 0, 2, "start", veskel::RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, std::nullopt, std::nullopt);
  const auto [red, other] = RedAndOtherInk(*image);
  // The first two glyphs take columns 0 to 47, the red one 48 to 71 and the last 72 to 95. The red
  // starts at byte 6 of the visible text, behind two characters of three bytes; an offset counted
  // in characters, or one that included the pause code, would miss it.
  for (size_t x = 0; x < red.size(); ++x) {
    const bool third = x >= 48 && x < 72;  // the glyphs are 24 pixels wide
    EXPECT_FALSE(third ? other[x] : red[x]) << "column " << x;
  }
  // Without these two checks an empty picture would pass the loop above.
  EXPECT_TRUE(std::any_of(red.begin() + 48, red.begin() + 72, [](bool b) { return b; }));
  EXPECT_TRUE(std::any_of(other.begin() + 72, other.end(), [](bool b) { return b; })) << "white again after it";
}

// The columns of the image that hold any ink.
std::vector<bool> InkColumns(const veskel::Image& image) {
  const auto [red, other] = RedAndOtherInk(image);
  std::vector<bool> ink(red.size());
  // Joining both kinds drops the colour, so two pictures of the same shape compare equal even if
  // one has a red letter.
  for (size_t x = 0; x < ink.size(); ++x) ink[x] = red[x] || other[x];
  return ink;
}

// In a right-to-left language a message is put in display order whether it
// has one colour or several, in its edge and shadow passes too: "OK!" shows
// as "!OK" however it is coloured.
TEST_F(TypingEffectTest, RightToLeftMessagesAreReorderedWhateverTheirColours) {
  veskel::glframe::Frame frame;
  const veskel::RGBA64 white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const veskel::RGBA64 grey{0x8000, 0x8000, 0x8000, 0xFFFF};
  struct Case {
    const char* name;
    std::optional<veskel::RGBA64> edge, shadow;
  };
  const Case cases[] = {{"plain", std::nullopt, std::nullopt}, {"edged and shadowed", grey, grey}};
  // Sets the language the effect looks its text up in as well as the interface language. The delay
  // of 0 shows the message whole without a frame, and x 80 leaves room on the left for text that
  // ends there.
  auto draw = [&](const std::string& text, const std::string& language, std::string_view align, const Case& c) {
    language_.Set(language);
    lang::Set(languagetag::Language::MustParse(language));
    TypingEffect effect = Effect(text, 0, "", true, language);
    auto image = veskel::NewImage(96, 40);
    effect.Draw(*image, 80, 8, 2, align, white, c.edge, c.shadow);
    return InkColumns(*image);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<bool> oneColour = draw("OK!", "ar", "start", c);
    EXPECT_EQ(oneColour, draw("O\\c[#f00]K\\c[0]!", "ar", "start", c)) << "the same order with colour changes";
    // Both end at x; in display order the narrow "!" comes first.
    EXPECT_NE(oneColour, draw("OK!", "en", "end", c)) << "not left in the order typed";
  }
}

}  // namespace
}  // namespace typingeffect
