// Text pictures: their size, the values snapshot across language changes
// and saves, waiting for the typing, the speakers' talking animations, and
// the refusals between image and text pictures.
#include <gtest/gtest.h>

#include "internal/font/font.h"
#include "internal/picture/picture.h"
#include "internal/picture/pictures_test_util.h"

namespace picture {
namespace {

// Provides three texts and two variables, and adds text pictures for interpreter 7. The tests then
// look at the effects that texts_ recorded.
class TextTest : public PicturesTest {
 protected:
  void SetUp() override {
    PicturesTest::SetUp();
    // Each entry is an id with its English and Japanese text. Text 1 asks for variable 6 only in
    // Japanese, which lets a change of language request a value not captured before. Text 2 is
    // empty.
    SetTexts({{1, "Var \\v[5]", "Var \\v[5] \\v[6]"}, {2, "", ""}, {3, "Hello", ""}});
    values_.variables = {{5, 3}, {6, 4}};
  }
  // With both origins at -1 the picture's top left corner lies at (0, 0), so the positions tested
  // below can be counted from there. It must be touchable for TouchingPictureID to find it.
  static Placement TopLeft() {
    Placement placement = At(0, 0);
    placement.OriginX = -1;
    placement.OriginY = -1;
    placement.Touchable = true;
    return placement;
  }
  static TextOptions Text(int n) {
    TextOptions text;
    text.TextID = TextIDOf(n);
    text.InterpreterID = 7;
    return text;
  }
  base::Result<> AddText(int64_t id, const TextOptions& text) {
    return pictures_.AddText(id, TopLeft(), text, values_, game_);
  }
  // This is the newest effect of any collection that uses texts_, including one read back. The
  // effect belongs to its picture, so the reference is good only while that picture keeps it.
  const std::string& LastText() const { return texts_.made.back().Effect->Text(); }
  // A save of the pictures read back into a new collection.
  std::unique_ptr<Pictures> SavedAndRead() {
    easymsgpack::Writer writer;
    EXPECT_TRUE(pictures_.EncodeMsgpack(writer));
    // The new collection shares the services, so its renderings are recorded in texts_ as well.
    auto read = std::make_unique<Pictures>(Services{&store_, &shaders_, &texts_, &tinted_});
    easymsgpack::Reader reader(writer.bytes());
    base::Result<> result = read->DecodeMsgpack(reader);
    EXPECT_TRUE(result) << result.error().Message();
    return read;
  }
};

TEST_F(TextTest, ATextPictureIsThreeTimesItsTypedSizeAndDrawsItsTextInTheTextLayer) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(AddText(1, Text(3)));
  const auto [w, h] = font::MeasureSize("Hello", lang::Get());
  // Its image is 3w x 3h of the typed size (w, h) = measured x 2 / 3: it
  // covers w x h map pixels.
  const int64_t mapW = w * 2 / 3, mapH = h * 2 / 3;
  // A position on the far edge still touches. One map pixel further, which is three screen pixels,
  // no longer does.
  EXPECT_EQ(pictures_.TouchingPictureID(3 * mapW, 3 * mapH, 0, 0, 960, 540), 1);
  EXPECT_EQ(pictures_.TouchingPictureID(3 * mapW + 3, 0, 0, 0, 960, 540), 0);
  EXPECT_EQ(pictures_.TouchingPictureID(0, 3 * mapH + 3, 0, 0, 960, 540), 0);
  Tick();
  auto screen = veskel::NewImage(3 * mapW + 10, 3 * mapH + 10);
  RecordingDrawer drawer;
  pictures_.DrawPictures(drawer, *screen, 0, 0, "text");
  int64_t inside = 0, outside = 0;
  for (int64_t y = 0; y < 3 * mapH + 10; ++y) {
    for (int64_t x = 0; x < 3 * mapW + 10; ++x) {
      const veskel::RGBA c = screen->At(x, y);
      if (c.A == 0) continue;
      // The colour must be black at any coverage, so the pixel's own alpha is used in the expected
      // value; the soft edges of letters pass too.
      EXPECT_EQ(c, (veskel::RGBA{0, 0, 0, c.A})) << "black text";
      (x < 3 * mapW && y < 3 * mapH ? inside : outside) += 1;
    }
  }
  // Without this check a picture that draws nothing would pass the test.
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(drawer.ids, (std::vector<int64_t>{1}));
}

TEST_F(TextTest, AnEmptyTextSharesAOnePixelImageThatShowsNothing) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(AddText(1, Text(2)));
  EXPECT_EQ(pictures_.TouchingPictureID(0, 0, 0, 0, 960, 540), 1) << "a frame of 1 x 1";
  EXPECT_EQ(pictures_.TouchingPictureID(3, 0, 0, 0, 960, 540), 0);
  Tick();
  auto screen = veskel::NewImage(4, 4);
  RecordingDrawer drawer;
  pictures_.DrawPictures(drawer, *screen, 0, 0, "text");
  EXPECT_EQ(screen->At(0, 0).A, 0);
  // A nil text id renders nothing: never drawn, never touched.
  ASSERT_TRUE(AddText(1, TextOptions{}));
  EXPECT_EQ(pictures_.TouchingPictureID(0, 0, 0, 0, 960, 540), 0);
  EXPECT_TRUE(pictures_.CanProceed());
}

TEST_F(TextTest, TheSnapshotKeepsTheFirstValuesAcrossLanguageChangesAndSaves) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(AddText(1, Text(1)));
  EXPECT_EQ(LastText(), "Var 3");
  // Changed after the first rendering captured 3. A rendering that asked again would show 8.
  values_.variables[5] = 8;
  Tick();
  lang::Set(languagetag::Language::MustParse("ja"));
  Tick();
  // Rendered again with what was captured; variable 6, which only the
  // Japanese text shows, is captured now.
  EXPECT_EQ(texts_.made.size(), 2u);
  EXPECT_EQ(LastText(), "Var 3 4");
  // The rendering after a change of language passes interpreter 0, not the 7 it was added with.
  EXPECT_EQ(texts_.made.back().InterpreterID, 0);
  values_.variables[6] = 9;
  std::unique_ptr<Pictures> read = SavedAndRead();
  // An update renders the text in the new collection. Variable 6 is 9 by now, so the 4 shown below
  // can only come from the saved snapshot.
  ASSERT_TRUE(read->Update(values_, game_));
  EXPECT_EQ(LastText(), "Var 3 4") << "read back";
  // One read covers the first rendering, the Japanese one and the one after the load.
  EXPECT_EQ(values_.reads[5], 1) << "asked once";
  // A new text, by ChangeText or AddText, reads the values again.
  ASSERT_TRUE(read->ChangeText(1, TextIDOf(1), 7, values_, game_));
  EXPECT_EQ(LastText(), "Var 8 9");
  // This goes into the original collection, whose picture 1 keeps its own snapshot; picture 2
  // starts with a new one.
  ASSERT_TRUE(AddText(2, Text(1)));
  EXPECT_EQ(LastText(), "Var 8 9");
}

TEST_F(TextTest, AValueTheGameRefusesShowsAsAnErrorAndIsNotKept) {
  veskel::glframe::Frame frame;
  SetTexts({{4, "\\v[1000] \\v[5]", ""}});
  ASSERT_TRUE(AddText(1, Text(4)));
  // The refused escape shows as an error in its place, and the rest of the text is expanded as
  // usual.
  EXPECT_EQ(LastText(), "(error:\\v[1000]) 3");
  values_.variables[5] = 8;
  std::unique_ptr<Pictures> read = SavedAndRead();
  ASSERT_TRUE(read->Update(values_, game_));
  // Variable 1000 was not captured, so it is asked for and refused again, while variable 5 still
  // shows the captured 3 and not 8.
  EXPECT_EQ(LastText(), "(error:\\v[1000]) 3") << "read back with what was captured";
}

TEST_F(TextTest, TheStylesTypingAppliesToTheFirstRenderingOnly) {
  veskel::glframe::Frame frame;
  auto style = std::make_shared<data::MessageStyle>();
  style->TypingEffectDelay = 3;
  style->SoundEffect = "type";
  TextOptions text = Text(3);
  text.MessageStyle = style;
  text.ControlledByInput = true;
  ASSERT_TRUE(AddText(1, text));
  // A reference into the vector, which the next effect made can invalidate. After the change of
  // language the entry is therefore fetched anew.
  const testing::ScriptedTypedTexts::Made& made = texts_.made.back();
  EXPECT_EQ(made.Delay, 3);
  EXPECT_EQ(made.SoundEffect, "type");
  EXPECT_EQ(made.InterpreterID, 7);
  EXPECT_TRUE(made.ControlledByInput);
  EXPECT_EQ(made.Effect->SetContents(), 1);
  Tick();
  Tick();
  EXPECT_EQ(texts_.made.back().Effect->SetContents(), 1) << "the text is set once, not every tick";
  lang::Set(languagetag::Language::MustParse("ja"));
  Tick();
  // The delay and the sound are dropped in the second rendering, while being controlled by input
  // is kept.
  EXPECT_EQ(texts_.made.back().Delay, 0);
  EXPECT_EQ(texts_.made.back().SoundEffect, "");
  EXPECT_TRUE(texts_.made.back().ControlledByInput);
}

TEST_F(TextTest, TextPicturesThatWaitHoldTheInterpretersUntilTheirTypingHasEnded) {
  veskel::glframe::Frame frame;
  auto style = std::make_shared<data::MessageStyle>();
  style->TypingEffectDelay = 3;
  TextOptions text = Text(3);
  text.MessageStyle = style;
  text.WaitForCompletion = true;
  // Not controlled by input: held until everything is shown.
  ASSERT_TRUE(AddText(1, text));
  // With a delay of 3, updates 1 and 2 leave the text incomplete. The third, after the loop, shows
  // it and frees the interpreters.
  for (int i = 0; i < 2; ++i) {
    Tick();
    EXPECT_FALSE(pictures_.CanProceed()) << i;
  }
  Tick();
  EXPECT_TRUE(pictures_.CanProceed());
  // Controlled by input: until the player goes on after everything shows.
  text.ControlledByInput = true;
  ASSERT_TRUE(AddText(1, text));
  testing::ScriptedTypedText* typed = texts_.made.back().Effect;
  // Four updates are more than the delay of 3, so everything is shown and only the player's going
  // on is still awaited.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_FALSE(pictures_.CanProceed());
  typed->GoOn();
  EXPECT_TRUE(pictures_.CanProceed());
  // A change of language types it anew, which the player must close again.
  lang::Set(languagetag::Language::MustParse("ja"));
  Tick();
  EXPECT_FALSE(pictures_.CanProceed());
  // The new effect has no delay, so it is fully shown and GoOn closes it at once. Before that
  // point GoOn would have no effect.
  texts_.made.back().Effect->GoOn();
  EXPECT_TRUE(pictures_.CanProceed());
  // Read back, a text picture does not wait.
  lang::Set(languagetag::Language::MustParse("en"));
  ASSERT_TRUE(AddText(1, text));
  std::unique_ptr<Pictures> read = SavedAndRead();
  ASSERT_TRUE(read->Update(values_, game_));
  EXPECT_FALSE(pictures_.CanProceed());
  EXPECT_TRUE(read->CanProceed());
  // The newest effect is the one made by the read collection's update. It is not controlled by
  // input, although the saved picture was.
  EXPECT_FALSE(texts_.made.back().ControlledByInput);
}

class SpeakerTest : public TextTest {
 protected:
  // Picture 2 is a gray image that speaks; the style's animations end with
  // the typing.
  void SetUp() override {
    TextTest::SetUp();
    style_->TypingEffectDelay = 2;
    style_->PictureAnim = std::make_shared<data::PictureAnim>(data::PictureAnim{"flag", data::Speed1, "message"});
    style_->CharacterAnim = std::make_shared<data::CharacterAnim>();
    style_->CharacterAnim->Image = "talk";
    style_->CharacterAnim->FinishTrigger = "message";
  }
  // The pixel tells which image the speaker shows: (200, 100, 0) for its own, red for the
  // animation's. Only the "top" layer is drawn, so the spoken text cannot cover it.
  veskel::RGBA SpeakerColour() {
    auto dst = veskel::NewImage(40, 40);
    RecordingDrawer drawer;
    pictures_.DrawPictures(drawer, *dst, 0, 0, "top");
    return dst->At(30, 30);
  }
  TextOptions Spoken() {
    TextOptions text = Text(3);
    // The style is shared, not copied, so changing style_ in a test also changes what a picture
    // already added reads from it.
    text.MessageStyle = style_;
    text.SpeakerCharacter = character_;
    text.SpeakerPictureID = 2;
    return text;
  }

  std::shared_ptr<data::MessageStyle> style_ = std::make_shared<data::MessageStyle>();
  std::shared_ptr<ScriptedCharacter> character_ = std::make_shared<ScriptedCharacter>();
};

TEST_F(SpeakerTest, TheSpeakersTalkWhileTheTextIsTypedAndStopWhenItIsAllShown) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(2, At(30, 30), Image("gray")));
  ASSERT_TRUE(AddText(1, Spoken()));
  // The animations start while the text picture is being added, before any update.
  EXPECT_EQ(character_->log, (std::vector<std::string>{"start talk"}));
  EXPECT_EQ(SpeakerColour(), (veskel::RGBA{255, 0, 0, 255})) << "the animation's image";
  Tick();
  EXPECT_EQ(SpeakerColour(), (veskel::RGBA{255, 0, 0, 255}));
  // The delay is 2: after the first update the speakers still talk, and the second one shows
  // everything and stops them.
  Tick();
  EXPECT_EQ(SpeakerColour(), (veskel::RGBA{200, 100, 0, 255})) << "restored once all is shown";
  EXPECT_EQ(character_->log, (std::vector<std::string>{"start talk", "stop"}));
  Tick();
  EXPECT_EQ(character_->log.back(), "stop") << "stops again every tick";
  // Another finish trigger keeps them talking until the text picture goes.
  style_->PictureAnim->FinishTrigger = "close";
  ASSERT_TRUE(AddText(1, Spoken()));
  // Four updates go well past the delay of 2, so only the trigger can be what keeps the animation
  // running.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(SpeakerColour(), (veskel::RGBA{255, 0, 0, 255}));
  ASSERT_TRUE(pictures_.Remove(1));
  EXPECT_EQ(SpeakerColour(), (veskel::RGBA{200, 100, 0, 255}));
}

TEST_F(SpeakerTest, ATextPictureNamingItsOwnIdSpeaksThroughThePictureItReplaces) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(2, At(30, 30), Image("gray")));
  ASSERT_TRUE(AddText(2, Spoken()));
  // Three updates pass the end of the typing, where the speaker would be told to stop. That must
  // succeed although the speaker's id now belongs to the text picture itself.
  for (int i = 0; i < 3; ++i) Tick();
  ASSERT_TRUE(pictures_.Remove(2));
  // A speaker picture that is itself a text picture refuses the animation.
  ASSERT_TRUE(AddText(2, Text(3)));
  base::Result<> refused = AddText(1, Spoken());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "picture: imageName=flag cannot be set for a text picture");
}

TEST_F(TextTest, ImageAndTextPicturesRefuseEachOthersChanges) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(1, At(0, 0), Image("sign")));
  ASSERT_TRUE(AddText(2, Text(3)));
  struct Case {
    base::Result<> result;
    std::string error;
  };
  // The calls run in order while the array is filled, before any result is checked. The last one
  // refuses a nil text id, with the message that CreateTextImage gives for a picture that is not
  // text.
  Case cases[] = {
      {pictures_.ChangeText(1, TextIDOf(3), 0, values_, game_), "picture: text cannot be set for an image picture"},
      {pictures_.ChangeImage(2, "sign_9_4"), "picture: imageName=sign_9_4 cannot be set for a text picture"},
      {pictures_.StartAnimation(2, data::PictureAnim{"flag", data::Speed1, "message"}),
       "picture: imageName=flag cannot be set for a text picture"},
      {pictures_.ChangeText(2, data::UUID(), 0, values_, game_), "pictures: the picture must be text but not"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.error;
    EXPECT_EQ(c.result.error().Message(), c.error);
  }
  // A picture without image or text becomes a text picture by its text.
  ASSERT_TRUE(pictures_.Add(3, At(0, 0), Image("")));
  ASSERT_TRUE(pictures_.ChangeText(3, TextIDOf(3), 0, values_, game_));
  EXPECT_EQ(LastText(), "Hello");
}

}  // namespace
}  // namespace picture
