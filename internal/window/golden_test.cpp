// The sample game's elder speaks: its message on the banner with the
// choice that follows, and its question as a speech balloon over the elder
// with the same choice, in English, Japanese and Arabic (right to left); the
// garden lantern's outlined message; a thought near the screen's edge and a
// shout. Each is typed out through the
// windows over the real image layers and compared with a reference picture
// in testdata/ within a small tolerance. PLAYER_WRITE_REFERENCES=1 writes
// the pictures instead, to be checked by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "base/testing.h"
#include "internal/assets/assets.h"
#include "internal/data/message_args.h"
#include "internal/data/project.h"
#include "internal/lang/lang.h"
#include "internal/load/load.h"
#include "internal/window/testing/scripted.h"
#include "internal/window/window.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"
#include "veskel/text/testing/gl.h"

namespace window {
namespace {

#if defined(WINDOW_SAMPLE_GAME_DIR)

::testing::Environment* const environment = veskel::glframe::AddEnvironment();

constexpr int64_t ScreenWidth = 960;
constexpr int64_t ScreenHeight = 540;
// The village square, 10 tiles wide, centred on the 320-unit screen.
constexpr int64_t MapOffsetX = 80;
constexpr int64_t MapOffsetY = 20;

// What the elder and the lantern say, as the sample game's commands say it.
struct Sample {
  data::Project project;
  assets::Store store;
  data::Game* game = nullptr;
  std::pair<int64_t, int64_t> elderTile;
  std::vector<const data::CommandArgsShowMessage*> elderMessages;
  const data::CommandArgsShowChoices* elderChoices = nullptr;
  const data::CommandArgsShowMessage* lanternMessage = nullptr;
};

void Walk(const data::CommandList& commands, const std::function<void(const data::Command&)>& f) {
  for (const data::Command& c : commands) {
    if (c.IsNull) continue;
    f(c);
    for (const data::CommandList& branch : c.Branches) Walk(branch, f);
  }
}

void LoadSample(Sample& s) {
  const std::string dir = WINDOW_SAMPLE_GAME_DIR;
  ASSERT_TRUE(data::ReadProject(base::ReadTestFile(dir + "/project.msgpack"), s.project));
  s.game = s.project.Game.get();
  load::LoadedData loaded;
  const std::string archive = base::ReadTestFile(dir + "/assets.msgpack");
  ASSERT_TRUE(load::ParseAssets(load::Bytes(archive.begin(), archive.end()), &loaded));
  ASSERT_TRUE(s.store.Set(std::move(loaded.Assets), loaded.AssetsMetadata));
  for (const auto& room : s.game->Maps.at(0)->Rooms()) {
    for (const auto& event : room->Events) {
      for (const auto& page : event->Pages()) {
        std::vector<const data::CommandArgsShowMessage*> messages;
        const data::CommandArgsShowChoices* choices = nullptr;
        Walk(page->Commands, [&](const data::Command& c) {
          if (!c.Args) return;
          if (const auto* m = c.Args->As<data::CommandArgsShowMessage>()) {
            if (!choices) messages.push_back(m);
            if (m->Background == "transparent") s.lanternMessage = m;
          }
          if (const auto* ch = c.Args->As<data::CommandArgsShowChoices>()) choices = ch;
        });
        if (choices && !s.elderChoices) {
          s.elderChoices = choices;
          s.elderMessages = messages;
          s.elderTile = event->Position();
        }
      }
    }
  }
  ASSERT_NE(s.elderChoices, nullptr);
  ASSERT_EQ(s.elderMessages.size(), 2u);
  ASSERT_NE(s.lanternMessage, nullptr);
}

// The map under the windows: grass, the square and the elder.
void DrawMap(veskel::Image& screen, std::pair<int64_t, int64_t> elder) {
  screen.Fill(veskel::RGBA64{0x3000, 0x5800, 0x3000, 0xFFFF});
  auto square = veskel::NewImage(160 * 3, 160 * 3);
  square->Fill(veskel::RGBA64{0x8800, 0x7800, 0x5800, 0xFFFF});
  veskel::DrawImageOptions op;
  op.GeoM.Translate(3.0 * MapOffsetX, 3.0 * MapOffsetY);
  screen.DrawImage(*square, &op);
  auto figure = veskel::NewImage(16 * 3, 16 * 3);
  figure->Fill(veskel::RGBA64{0x7800, 0x3c00, 0x8c00, 0xFFFF});
  op.GeoM.Reset();
  op.GeoM.Translate(3.0 * static_cast<double>(elder.first + MapOffsetX),
                    3.0 * static_cast<double>(elder.second + MapOffsetY));
  screen.DrawImage(*figure, &op);
}

// The pixels that differ by more than a few steps in a channel.
int64_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t n = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) {
      if (std::abs(int{a[i + c]} - int{b[i + c]}) > 8) {
        ++n;
        break;
      }
    }
  }
  return n;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    LoadSample(sample_);
    lang::Set(languagetag::Language::MustParse(GetParam()));
    language_.Set(GetParam());
    speaker_->Position = {sample_.elderTile.first * 16, sample_.elderTile.second * 16};
    scenes_.emplace(*sample_.game);
  }

  data::MessageStyle Style(int64_t id) const { return *sample_.game->MessageStyleOrDefault(id); }

  void ShowElderChoices() {
    std::vector<Choice> rows;
    for (const data::UUID& id : sample_.elderChoices->ChoiceIDs) rows.push_back(Choice{id, rows.size() == 1});
    windows_.ShowChoices(ScreenWidth, *sample_.game, rows, sample_.elderChoices->Cancelable, 1);
  }

  // Ticks until every text is typed (no key is pressed, so they wait for
  // the player), then draws the map and the windows and compares.
  void TypeAndCompare(const std::string& name) {
    Tick();
    for (int tick = 0; tick < 400 && windows_.IsAnimating(0); ++tick) Tick();
    ASSERT_FALSE(windows_.IsAnimating(0)) << "still typing";
    veskel::glframe::Frame frame;
    auto screen = veskel::NewImage(ScreenWidth, ScreenHeight);
    DrawMap(*screen, speaker_->Position);
    windows_.Draw(*screen, MapOffsetX, MapOffsetY, 0);
    const std::string path = "testdata/" + name + "_" + GetParam() + ".png";
    if (std::getenv("PLAYER_WRITE_REFERENCES") != nullptr) {
      EXPECT_EQ(veskel::text::testing::WritePNG(*screen, path), "");
      return;
    }
    const veskel::text::testing::PNGPixels want = veskel::text::testing::ReadPNG(path);
    ASSERT_EQ(want.Error, "");
    ASSERT_EQ(want.Width, ScreenWidth);
    ASSERT_EQ(want.Height, ScreenHeight);
    EXPECT_LE(Differing(want.Pix, veskel::text::testing::Pixels(*screen)), 16) << "the drawing differs from " << path;
  }

  void Tick() {
    windows_.Update(0, values_, *scenes_, nullptr);
    input_.Next();
  }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  Sample sample_;
  testing::ScriptedInput input_;
  typingeffect::testing::SoundLog sounds_;
  typingeffect::testing::FixedLanguage language_{"en"};
  typingeffect::testing::MapValues values_;
  std::shared_ptr<testing::Speaker> speaker_ = std::make_shared<testing::Speaker>();
  std::optional<testing::Scenes> scenes_;
  Windows windows_{Host{&input_, &sounds_, &language_, &sample_.store}};
};

// The elder's greeting on the banner (at the top, so that the choice below
// stays clear), the second row checked and the first focused.
TEST_P(GoldenTest, TheElderSpeaksOnTheBannerAndOffersAChoice) {
  const data::CommandArgsShowMessage& hello = *sample_.elderMessages[0];
  windows_.ShowMessage(hello.ContentID, speaker_, 0, "banner", "top", hello.TextAlign, 1,
                       Style(hello.MessageStyleID));
  Tick();
  ShowElderChoices();
  TypeAndCompare("message");
}

// The elder's question in a balloon over the elder, with the choice.
TEST_P(GoldenTest, TheElderAsksInABalloonAndOffersAChoice) {
  const data::CommandArgsShowMessage& ask = *sample_.elderMessages[1];
  windows_.ShowBalloon(ask.ContentID, "normal", speaker_, 0, 1, Style(ask.MessageStyleID), "character", 0, 0, 0, 0);
  Tick();
  ShowElderChoices();
  TypeAndCompare("balloon");
}

INSTANTIATE_TEST_SUITE_P(Languages, GoldenTest, ::testing::Values("en", "ja", "ar"));

using OutlineTest = GoldenTest;

// The lantern's message as the game shows it: no image, outlined, larger.
TEST_P(OutlineTest, TheLanternBurnsInOutlinedText) {
  const data::CommandArgsShowMessage& m = *sample_.lanternMessage;
  windows_.ShowMessage(m.ContentID, nullptr, 0, m.Background, m.PositionType, m.TextAlign, 1,
                       Style(m.MessageStyleID));
  TypeAndCompare("transparent");
}

// A thinking balloon at a map point near the screen's right edge: pushed
// left, its tail turned round.
TEST_P(OutlineTest, AThoughtNearTheRightEdgeTurnsItsTail) {
  const data::CommandArgsShowMessage& ask = *sample_.elderMessages[1];
  windows_.ShowBalloon(ask.ContentID, "think", speaker_, 0, 1, Style(0), "map", 236, 100, 0, 0);
  TypeAndCompare("think");
}

// A shout at a point given as a fraction of the screen.
TEST_P(OutlineTest, AShoutAtAScreenPoint) {
  const data::CommandArgsShowMessage& ask = *sample_.elderMessages[1];
  windows_.ShowBalloon(ask.ContentID, "shout", speaker_, 0, 1, Style(0), "screen", 0, 10, 0.25, 0.5);
  TypeAndCompare("shout");
}

INSTANTIATE_TEST_SUITE_P(English, OutlineTest, ::testing::Values("en"));

#endif

}  // namespace
}  // namespace window
