// The portrait advanced settings scene with a forced portrait layout
// (480 x 720), its hidden upload against a loopback server.
#include "internal/sceneimpl/advanced_settings_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "internal/http/curl_transport.h"
#include "internal/http/http.h"
#include "internal/http/testing/loopback_server.h"
#include "internal/scene/settings.h"
#include "internal/sceneimpl/testing/scene_fixture.h"

namespace sceneimpl {
namespace {

using testing::ScriptedButton;

// Starts the scene on scripted widgets and finds them by caption, so a lookup depends on the text
// the last tick set. The 480 x 720 screen is 160 x 240 in widget units, which the expected
// positions build on.
class AdvancedSettingsSceneTest : public testing::PortraitSceneTest {
 protected:
  // Each language in names is one the language popup offers, and an empty progress means no saved
  // game. The defaults show every row.
  void StartAdvanced(std::vector<std::pair<std::string, std::string>> names = {{"en", "Sky"}, {"ja", "空"}},
                     std::vector<uint8_t> progress = {1, 2, 3}, bool vibration = true) {
    projectVibration = vibration;
    Start(std::make_unique<AdvancedSettingsScene>(MakeServices()), {}, std::move(names), std::move(progress));
  }
  ScriptedButton* B(std::string_view caption) { return widgets.Find(caption); }
  testing::ScriptedLabel* L(std::string_view caption) { return widgets.FindLabel(caption); }
  // Presses of the hidden button (the first button without a caption).
  ScriptedButton* Hidden() {
    // Width alone is not enough: the language popup's close button also has no caption, but it has
    // an image.
    for (ScriptedButton* b : widgets.Buttons) {
      if (b->Width == 24 && b->Image.empty() && b->Text.empty()) return b;
    }
    return nullptr;
  }
  // The upload's result line, 20 units above the close button.
  std::string CloudSaveLine() {
    // The label is found by its place, since its text is what the tests ask for: x is baseX 20, y
    // is 212 - 20 = 192, where no other label lies.
    for (testing::ScriptedLabel* l : widgets.Labels) {
      if (l->X == 20 && l->Y == 240 - 44 + 16 - 20) return l->Text;
    }
    // Differs from the empty text of a label that has nothing to say yet, so a missing label
    // cannot pass for one.
    return "<no line>";
  }
};

TEST_F(AdvancedSettingsSceneTest, TheRowsOfAProjectWithLanguagesAndVibration) {
  StartAdvanced();
  // baseX 20, baseY 13.
  EXPECT_EQ((std::pair{L("Game Config")->X, L("Game Config")->Y}), (std::pair<int64_t, int64_t>{16, 21}));
  // Row 1 of the buttons: 13 + 4 + 24 = 41.
  EXPECT_EQ((std::pair{B("Language")->X, B("Language")->Y}), (std::pair<int64_t, int64_t>{20, 41}));
  EXPECT_EQ((std::pair{L("BGM")->X, L("BGM")->Y}), (std::pair<int64_t, int64_t>{20, 69}));
  ASSERT_EQ(widgets.Sliders.size(), 2u);
  // The music slider is made first: x = 20 + 64, y = 13 + 58, and its value is the stored volume.
  EXPECT_EQ((std::tuple{widgets.Sliders[0]->X, widgets.Sliders[0]->Y, widgets.Sliders[0]->Width,
                        widgets.Sliders[0]->CurrentValue}),
            (std::tuple<int64_t, int64_t, int64_t, int64_t>{84, 71, 34, 100}));
  EXPECT_EQ((std::pair{L("SE")->X, L("SE")->Y}), (std::pair<int64_t, int64_t>{20, 93}));
  EXPECT_EQ((std::pair{L("Vibration")->X, L("Vibration")->Y}), (std::pair<int64_t, int64_t>{20, 117}));
  ASSERT_EQ(widgets.Switches.size(), 1u);
  EXPECT_EQ((std::tuple{widgets.Switches[0]->X, widgets.Switches[0]->Y, widgets.Switches[0]->On}),
            (std::tuple<int64_t, int64_t, bool>{92, 115, true}));
  EXPECT_EQ(B("Reset Game")->Y, 13 + 4 + 24 * 5);
  EXPECT_EQ(B("Back")->Y, 240 - 44 + 16);
  // Row 2 of the buttons, y = 65, which overlaps the music label at 69.
  EXPECT_EQ((std::pair{Hidden()->X, Hidden()->Y}), (std::pair<int64_t, int64_t>{20, 13 + 4 + 48}));
}

TEST_F(AdvancedSettingsSceneTest, OneLanguageAndNoVibrationMoveTheRowsUp) {
  StartAdvanced({{"en", "Sky"}}, {1}, false);
  EXPECT_FALSE(B("Language")->Visible);
  EXPECT_EQ(L("BGM")->Y, 13 - 24 + 56);
  EXPECT_FALSE(L("Vibration")->Visible);
  EXPECT_FALSE(widgets.Switches[0]->IsVisible);
  // Two shifts meet here: baseY drops by 24 for the missing language row, and the button moves
  // from row 5 to row 4 for the missing vibration row, giving 89 instead of 141.
  EXPECT_EQ(B("Reset Game")->Y, 13 - 24 + 4 + 24 * 4);
}

TEST_F(AdvancedSettingsSceneTest, AVolumeChangesAtOnceAndIsStoredOnRelease) {
  StartAdvanced();
  // Each tick with a new value must reach the volume service, while the manager still holds the
  // old one.
  widgets.Sliders[0]->DragTo = 40;
  Tick();
  widgets.Sliders[0]->DragTo = 30;
  Tick();
  EXPECT_EQ(volumes.Log, (std::vector<std::string>{"bgm 40", "bgm 30"}));
  EXPECT_EQ(manager->BGMVolume(), 100) << "not stored while it moves";
  widgets.Sliders[0]->ReleaseNext = true;
  Tick();
  EXPECT_EQ(manager->BGMVolume(), 30);
  // The release sends both sliders' values, so the untouched one must come through unchanged.
  EXPECT_EQ(manager->SEVolume(), 100);
}

TEST_F(AdvancedSettingsSceneTest, TheLanguagePopupListsTheProjectsLanguagesByTheirOwnNames) {
  StartAdvanced();
  Tap(B("Language"));
  // Popups are listed in the order InitUI makes them: 0 is the language popup, 1 the reset
  // warning.
  ASSERT_EQ(widgets.Popups.size(), 2u);
  testing::ScriptedPopup& popup = *widgets.Popups[0];
  EXPECT_TRUE(popup.IsVisible);
  // 152 wide, 24 + 204 high, centred: ((160 - 152) / 2, (240 - 228) / 2).
  EXPECT_EQ((std::tuple{popup.X, popup.Y, popup.Height}), (std::tuple<int64_t, int64_t, int64_t>{4, 6, 228}));
  ASSERT_EQ(popup.Buttons.size(), 3u) << "the close button and one per language";
  // Children keep the order they were added in, the close button at 0, so language i is at i + 1.
  auto* english = static_cast<ScriptedButton*>(popup.Buttons[1]);
  auto* japanese = static_cast<ScriptedButton*>(popup.Buttons[2]);
  // Column 0, row 0: y = 24 + 8 = 32. English is the current language, so its button is disabled.
  EXPECT_EQ((std::tuple{english->Text, english->X, english->Y, english->Disabled}),
            (std::tuple<std::string, int64_t, int64_t, bool>{"English", 6, 32, true}));
  // Column 1 of the same row: x = 6 + 72 = 78.
  EXPECT_EQ((std::tuple{japanese->Text, japanese->X, japanese->Y, japanese->Disabled}),
            (std::tuple<std::string, int64_t, int64_t, bool>{"日本語", 78, 32, false}));
  EXPECT_EQ(japanese->Lang, languagetag::Language::MustParse("ja"));
  Tap(B("Reset Game"));
  EXPECT_FALSE(widgets.Popups[1]->IsVisible) << "the popup takes every input";
  Tap(japanese);
  EXPECT_FALSE(popup.IsVisible);
  EXPECT_EQ(lang::Get(), languagetag::Language::MustParse("ja"));
  EXPECT_TRUE(japanese->Disabled);
  EXPECT_FALSE(english->Disabled);
  ASSERT_FALSE(requester.requests.empty());
  // rfind from position 0 compares only the start of the line, so whatever follows the language
  // does not matter.
  EXPECT_EQ(requester.requests.back().rfind("change language 0 ja", 0), 0u) << requester.requests.back();
}

TEST_F(AdvancedSettingsSceneTest, ResetAsksThenSavesAnEmptyGameAndWaitsForIt) {
  StartAdvanced();
  EXPECT_FALSE(B("Reset Game")->Disabled);
  Tap(B("Reset Game"));
  EXPECT_TRUE(widgets.Popups[1]->IsVisible);
  Tap(B("Yes"));
  // The manager's copy is cleared with the press, before the save is answered.
  EXPECT_FALSE(manager->HasProgress());
  ASSERT_FALSE(requester.requests.empty());
  EXPECT_EQ(requester.requests.back().rfind("save progress 1", 0), 0u) << requester.requests.back();
  // The tap is given while the save is unanswered; Update returns before any button sees it.
  Tap(B("Back"));
  Tick();
  EXPECT_EQ(widgets.Find("Credits"), nullptr) << "standing still until the save is answered";
  // Withdraws the tap that was not taken; otherwise it would leave the scene as soon as the wait
  // ends.
  B("Back")->Tapped = false;
  manager->RespondSaveProgress(1, std::nullopt);
  Tick();  // the answer is filed and taken
  // The tick that takes the answer does nothing else, so the button's state changes only on this
  // one.
  Tick();
  EXPECT_TRUE(B("Reset Game")->Disabled) << "no saved game any more";
}

// Adds a real HTTP client and a loopback server to the scene. The constructor body can use both
// because the members are built before it runs.
class CloudSaveSceneTest : public AdvancedSettingsSceneTest {
 protected:
  CloudSaveSceneTest() {
    cloudSave.Client = &client;
    cloudSave.BaseURL = server.URL("");
    cloudSave.Timeout = std::chrono::milliseconds(2000);
  }
  // The volumes are stored in the manager directly; the hidden button compares those, not the
  // sliders.
  void StartAtTheUploadVolume(std::vector<uint8_t> progress = {1, 2, 3}) {
    StartAdvanced({{"en", "Sky"}, {"ja", "空"}}, std::move(progress));
    manager->RequestSaveVolume(CloudSaveVolume, CloudSaveVolume);
  }
  void Press(int times) {
    for (int i = 0; i < times; i++) Tap(Hidden());
  }
  // Ticks until the upload's line shows.
  void AwaitLine() {
    // The line changes only inside Update, so waiting has to tick. The deadline turns an upload
    // that never reports into a failed check instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CloudSaveLine().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Tick();
    }
  }

  // Declared before the server, whose handler reads it, so it outlives the server. The handler
  // returns its current value, so a test can change the answer between two uploads.
  http::testing::Reply reply{.Body = R"({"secretKey": "k-123", "other": 1})"};
  http::testing::LoopbackServer server{[this](const http::testing::ReceivedRequest&) { return reply; }};
  http::CurlTransport transport;
  http::SystemClock clock;
  http::Client client{transport, clock, nullptr};
};

TEST_F(CloudSaveSceneTest, TheHiddenButtonUploadsAfterItsPressesAtTheVolume) {
  StartAtTheUploadVolume();
  // These presses see counts 0 to 4, one short of the upload; the next sees 5.
  Press(CloudSavePressCount);
  EXPECT_EQ(server.RequestCount(), 0u);
  Press(1);
  AwaitLine();
  EXPECT_EQ(CloudSaveLine(), "Cloudsave succeeded k-123");
  ASSERT_EQ(server.RequestCount(), 1u);
  const http::testing::ReceivedRequest put = server.Requests()[0];
  EXPECT_EQ(put.Method, "PUT");
  // The space in the game key is percent-encoded in the path.
  EXPECT_EQ(put.Target, "/games/sky%20isles/playerGameData");
  EXPECT_EQ(put.Headers.at("content-type"), "application/json");
  // AQID is the Base64 form of the saved bytes 1, 2, 3.
  EXPECT_EQ(put.Body, R"({"data":"AQID"})");
  // Seven more presses would be enough for a second upload if success set the count back; it stays
  // above 5 instead.
  Press(CloudSavePressCount + 2);
  EXPECT_EQ(server.RequestCount(), 1u) << "done until a new scene";
}

TEST_F(CloudSaveSceneTest, AFailedUploadSaysSoAndStartsTheCountAgain) {
  // The body carries a key on purpose: a reply with status 500 must count as failed whatever it
  // contains.
  reply = {.Status = 500, .Reason = "Internal Server Error", .Body = R"({"secretKey": "never"})"};
  StartAtTheUploadVolume();
  Press(CloudSavePressCount + 1);
  AwaitLine();
  EXPECT_EQ(CloudSaveLine(), "Cloudsave error") << "the status is checked";
  reply = {.Body = "{}"};
  // The failure set the count back to 0, so the full six presses are needed again.
  Press(CloudSavePressCount + 1);
  // AwaitLine would return at once, as the old error line is not empty, so this waits for the line
  // to change, for at most 2000 ticks.
  for (int i = 0; i < 2000 && CloudSaveLine() == "Cloudsave error"; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Tick();
  }
  EXPECT_EQ(CloudSaveLine(), "Cloudsave succeeded ") << "a reply without a key";
  EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(CloudSaveSceneTest, AnUploadThatNeverEndsTimesOutAndTheFrameLoopGoesOn) {
  reply = {.Hang = true};
  // Long enough that the tick below comes first on a machine under load
  // (Wine at a load of 50 took more than 300 ms between the two).
  cloudSave.Timeout = std::chrono::seconds(2);
  StartAtTheUploadVolume();
  Press(CloudSavePressCount + 1);
  // Makes sure the request is really pending, so the tick below runs during the upload.
  server.AwaitHanging();
  Tick();
  EXPECT_EQ(CloudSaveLine(), "") << "the scene goes on meanwhile";
  AwaitLine();
  EXPECT_EQ(CloudSaveLine(), "Cloudsave error");
}

TEST_F(CloudSaveSceneTest, NoProgressNoWrongVolumeAndLeavingMidUpload) {
  StartAtTheUploadVolume({});
  // The sixth press does reach StartCloudSave, which stops at the missing progress before it looks
  // at the server settings.
  Press(CloudSavePressCount + 1);
  EXPECT_EQ(CloudSaveLine(), "No Progress");

  StartAdvanced();
  // Sound effects at 27 but music at 28: both must match. The 15 presses that follow are far more
  // than the six needed.
  manager->RequestSaveVolume(CloudSaveVolume, CloudSaveVolume + 1);
  Press(3 * CloudSavePressCount);
  EXPECT_EQ(CloudSaveLine(), "") << "presses at another volume are not counted";

  reply = {.Hang = true};
  // Far longer than the five seconds allowed below, so the test passes only if leaving ends the
  // upload rather than waiting for its timeout.
  cloudSave.Timeout = std::chrono::milliseconds(60000);
  StartAtTheUploadVolume();
  Press(CloudSavePressCount + 1);
  server.AwaitHanging();
  const auto start = std::chrono::steady_clock::now();
  manager.reset();  // the scene goes with its upload
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace sceneimpl
