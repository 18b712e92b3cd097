// The request and result protocol through the manager, and the settings
// and permanent data that it saves through the requester.
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "base/format.h"
#include "internal/input/input.h"
#include "internal/news/json.h"
#include "internal/scene/manager_fixture.h"

namespace scene {
namespace {

// Starts each test with a scene that has already run for thirty ticks and with an empty log, so
// that the entries a test reads are its own.
class ResultsTest : public ManagerTest {
 protected:
  void SetUp() override {
    Make(16, 9);
    scene = Start(NewScene("scene"));
    for (int t = 0; t < 30; ++t) ASSERT_TRUE(Tick());
    TakeLog();
  }
  ColourScene* scene = nullptr;
};

TEST_F(ResultsTest, AnswersAreFiledOnePerTickAndTakenOnce) {
  // Answered from other threads at once: filed at two consecutive ticks.
  std::thread a([&] { manager->RespondSaveProgress(4, std::nullopt); });
  std::thread b([&] { manager->RespondOpenURL(5); });
  a.join();
  b.join();
  ASSERT_TRUE(Tick());
  // Which thread delivers first is not fixed, so the test finds out which answer was filed and
  // expects the other one later. Asking also takes the answer out of the table.
  const bool fourFirst = manager->ReceiveResultIfExists(4).has_value();
  // Fails when both answers are there as well as when neither is: exactly one may be filed per
  // tick.
  EXPECT_NE(fourFirst, manager->ReceiveResultIfExists(5).has_value()) << "one answer filed in the first tick";
  ASSERT_TRUE(Tick());
  std::optional<RequestResult> second = manager->ReceiveResultIfExists(fourFirst ? 5 : 4);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->Type, fourFirst ? RequestTypeOpenURL : RequestTypeSaveProgress);
  EXPECT_FALSE(second->Err.has_value());
  // The id was collected a few lines above, so the table no longer holds it.
  EXPECT_FALSE(manager->ReceiveResultIfExists(fourFirst ? 5 : 4).has_value()) << "given once";

  // A filed answer that nobody asks for stays.
  manager->RespondRewardedAds(9, true);
  // The first of these ticks files the answer; the other four show that time alone does not drop
  // it.
  for (int t = 0; t < 5; ++t) ASSERT_TRUE(Tick());
  std::optional<RequestResult> ads = manager->ReceiveResultIfExists(9);
  ASSERT_TRUE(ads.has_value());
  EXPECT_EQ(ads->Type, RequestTypeRewardedAds);
  EXPECT_TRUE(ads->Succeeded);
}

TEST_F(ResultsTest, AnErrorEndsTheRunAfterTheAnswerIsFiledEvenWithIdZero) {
  // The text has to come out of Tick unchanged, since the test compares the whole message.
  manager->RespondSaveSettings(7, base::Errorf("storage: save settings.msgpack: disk full"));
  base::Result<> ended = Tick();
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().Message(), "storage: save settings.msgpack: disk full");
  EXPECT_TRUE(TakeLog().empty()) << "nothing else of the tick runs";
  // TakeResult files the answer before it returns the error, so it can be collected although the
  // tick failed.
  std::optional<RequestResult> filed = manager->ReceiveResultIfExists(7);
  ASSERT_TRUE(filed.has_value());
  EXPECT_EQ(filed->Type, RequestTypeSaveSettings);

  // Both methods have the same signature, which lets one loop call them through a member pointer.
  // With id 0 the error still ends the tick, but nothing is filed.
  for (auto respond : {&Manager::RespondSaveProgress, &Manager::RespondSavePermanent}) {
    (manager.get()->*respond)(0, base::Errorf("storage: failed"));
    EXPECT_FALSE(Tick());
    EXPECT_FALSE(manager->ReceiveResultIfExists(0).has_value());
  }
}

// The loading indicator's looks: the counts it was drawn with.
class CountingIndicator final : public LoadingIndicator {
 public:
  // Ignores the picture and keeps one count per call, so the list also tells how often the
  // indicator was drawn.
  void Draw(veskel::Image&, int64_t count) override { counts.push_back(count); }
  std::vector<int64_t> counts;
};

TEST_F(ResultsTest, AnOpenedAppHoldsTheSceneUntilItsAnswerEvenWithIdZero) {
  CountingIndicator indicator;
  // Set before Make, so that the manager built there gets this indicator; the one from SetUp was
  // built without it.
  loading = &indicator;
  Make(16, 9);
  scene = Start(NewScene("scene"));
  for (int t = 0; t < 10; ++t) ASSERT_TRUE(Tick());  // still fading in
  // Makes the request from inside an update, as a scene does. The hook is removed after one tick,
  // or the scene would ask again once it is released.
  scene->OnUpdate = [](Manager& m) -> base::Result<> {
    m.RequestOpenApp(0, "zembrook", "store");
    return {};
  };
  ASSERT_TRUE(Tick());
  scene->OnUpdate = nullptr;
  EXPECT_EQ(requester.requests.back(), "open app 0 zembrook store");
  TakeLog();
  // This frame draws the indicator with the count 0. The three ticks that follow bring it to 3,
  // which the next frame draws, hence {0, 3} below.
  const int before = Frame().first;
  for (int t = 0; t < 3; ++t) ASSERT_TRUE(Tick());
  EXPECT_TRUE(TakeLog().empty()) << "the scene stands still";
  EXPECT_GT(Frame().first, before) << "the fade goes on";
  EXPECT_EQ(indicator.counts, (std::vector<int64_t>{0, 3})) << "drawn with the ticks it waited";
  // The id matches nothing, as 0 is never filed; the answer's type is what clears the indicator.
  manager->RespondOpenApp(0);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"scene update"}) << "the tick that takes the answer updates";
  EXPECT_FALSE(manager->ReceiveResultIfExists(0).has_value()) << "id 0 is not filed";
  Frame();
  // The frame just drawn added no third count.
  EXPECT_EQ(indicator.counts.size(), 2u) << "the indicator is gone";
}

TEST_F(ResultsTest, WaitingForAnAnswerHoldsScenesWidgetsAndFades) {
  Make(16, 9);
  scene = Start(NewScene("scene"));
  // After a single tick the fade has only begun, so a fade that went on during the wait would show
  // in the shade compared below.
  ASSERT_TRUE(Tick());
  const int64_t id = manager->GenerateRequestID();
  EXPECT_EQ(id, 1);
  // Takes id 2 for a second request, whose answer is used later to show that the wait looks at the
  // id.
  EXPECT_EQ(manager->GenerateRequestID(), 2);
  manager->RequestOpenURL(id, "https://example.org");
  manager->WaitForResult(id);
  TakeLog();
  // Unlike the loading indicator, under which the fade goes on, this wait must leave the shade as
  // it is after five ticks.
  const int shade = Frame().first;
  for (int t = 0; t < 5; ++t) ASSERT_TRUE(Tick());
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(Frame().first, shade) << "the fade stands still too";
  manager->RespondOpenURL(2);  // another request's answer does not end the wait
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(TakeLog().empty());
  manager->RespondOpenURL(id);
  ASSERT_TRUE(Tick());
  // The answer is taken before the scene's turn in the same tick, so the scene updates at once and
  // not one tick later.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"scene update"});
}

// Compares the whole list, so a missing, doubled or reordered request fails as well as a wrong
// argument.
TEST_F(ResultsTest, RequestsAreForwarded) {
  manager->RequestAdsInitialize();
  manager->RequestInterstitialAds(1, true);
  manager->RequestRewardedAds(2, false);
  manager->RequestUnlockAchievement("first_step");
  manager->RequestSaveProgress(3, {1, 2, 3});
  manager->RequestSendAnalytics("level", "3");
  manager->RequestCreditPostPopup(4);
  manager->RequestOpenReview(5);
  manager->RequestShareImage(6, "Lantern Path", "A shot", {9, 9});
  manager->RequestReview();
  // The caller gives no id; the record shows the 0 that the manager adds.
  manager->RequestChangeLanguage("ja");
  data::News item;
  item.ID = 7;
  item.GameKey = "lantern";
  // The expected text is built with the same encoder, so this checks that the item is passed on
  // and not how its JSON looks.
  manager->RequestPreloadStore(item);
  manager->RequestTerminateGame();
  EXPECT_EQ(requester.requests,
            (std::vector<std::string>{"ads initialize", "interstitial ads 1 true", "rewarded ads 2 false",
                                      "unlock achievement first_step", "save progress 3 3 bytes",
                                      "send analytics level 3", "credit post popup 4", "open review 5",
                                      "share image 6 Lantern Path A shot 2 bytes", "review", "change language 0 ja",
                                      "preload store " + news::EncodeNews(item), "terminate game"}));
}

// While a resumed game on trial holds the backup, its progress saves go out
// as replacing saves; released, they save as before.
TEST_F(ResultsTest, AHeldBackupMakesTheProgressSavesReplace) {
  // The first save goes to the requester's RequestReplaceProgress, which the recorder marks with
  // "backup held"; after the release the plain save is used again.
  manager->HoldProgressBackup(true);
  manager->RequestSaveProgress(1, {1});
  manager->HoldProgressBackup(false);
  manager->RequestSaveProgress(2, {1, 2});
  EXPECT_EQ(requester.requests,
            (std::vector<std::string>{"save progress 1 1 bytes, backup held", "save progress 2 2 bytes"}));
}

// ---- settings ----

TEST_F(ManagerTest, WithoutStoredSettingsTheDefaultsApplyAndNothingIsSaved) {
  Make(960, 540);
  EXPECT_EQ(host.bgmVolume, 100);
  EXPECT_EQ(host.seVolume, 100);
  EXPECT_EQ(inputState.CurrentGamepadStyle(), input::GamepadStyleBottomAction);
  // Counts the calls and not the changes, so even a needless switch to windowed at the start would
  // fail here.
  EXPECT_EQ(host.fullscreenSwitches, 0);
  EXPECT_TRUE(manager->VibrationEnabled());
  EXPECT_EQ(manager->GamepadStyle(), "bottom-action");
  EXPECT_TRUE(requester.requests.empty());
}

TEST_F(ManagerTest, StoredSettingsApplyAtStart) {
  // The fields are the BGM mute, the SE mute, vibration disabled, the gamepad style and
  // fullscreen. The volumes are 100 minus the mutes: 100 - 30 = 70 for BGM and 100 - 45 = 55 for
  // SE.
  Settings stored{30, 45, true, "right-action", false};
  Make(960, 540, 3, EncodeSettings(stored));
  EXPECT_EQ(host.bgmVolume, 70);
  EXPECT_EQ(host.seVolume, 55);
  EXPECT_EQ(manager->BGMVolume(), 70);
  EXPECT_EQ(manager->SEVolume(), 55);
  EXPECT_FALSE(manager->VibrationEnabled());
  EXPECT_EQ(inputState.CurrentGamepadStyle(), input::GamepadStyleRightAction);
  // Applying stored settings must not write them back.
  EXPECT_TRUE(requester.requests.empty());
}

// The loader keeps such a file aside (CheckSettings); bytes that skipped
// that check stop the start instead of reaching the volumes: -1000 would
// play at 11 times full scale, and a mute at the int's lower end would
// overflow 100 minus it.
TEST_F(ManagerTest, StoredVolumesOutsideZeroToHundredNeverReachTheHost) {
  for (const int64_t mute : {int64_t{-1000}, int64_t{101}, INT64_MIN}) {
    SCOPED_TRACE(mute);
    // A new host in every round, so that its volume is back at -1, which stands for none given,
    // and a value from an earlier round cannot be mistaken for this one's.
    host = ScriptedHost();
    EXPECT_EQ(base::PanicMessage([&] { Make(960, 540, 3, EncodeSettings(Settings{mute, 0, false, "", false})); }),
              base::Sprintf("scene: msgpack encoding error: scene: Settings.bgmMute: %d is outside 0-100", mute));
    EXPECT_EQ(host.bgmVolume, -1) << "a volume was given";
  }
}

TEST_F(ManagerTest, AStoredFullscreenSwitchesALandscapeWindowOnceAndSavesItUnchanged) {
  const std::vector<uint8_t> stored = EncodeSettings(Settings{0, 0, false, "", true});
  Make(960, 540, 3, stored);
  EXPECT_TRUE(host.fullscreen);
  EXPECT_EQ(host.fullscreenSwitches, 1);
  // The switch at the start saves once with id 0. The window reports fullscreen afterwards, so the
  // flag stays true and the bytes equal the stored ones.
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save settings 0"});
  EXPECT_EQ(requester.savedSettings.front(), stored);

  // Portrait: nothing happens, and the flag stays as stored.
  host = ScriptedHost();
  requester = RecordingRequester();
  Make(480, 853, 3, stored);
  EXPECT_FALSE(host.fullscreen);
  EXPECT_TRUE(requester.requests.empty());
  // Changes something else only to get a save: the whole record is written, which shows the
  // fullscreen flag that was kept.
  manager->RequestSaveGamepadStyle("right-action");
  EXPECT_TRUE(DecodeSettings(requester.savedSettings.back())->Fullscreen);

  // A window that does not switch keeps the flag it reports.
  host = ScriptedHost();
  // The host counts the switch but stays windowed. The manager saves what it reads back, so the
  // stored true becomes false.
  host.refuseFullscreen = true;
  requester = RecordingRequester();
  Make(960, 540, 3, stored);
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save settings 0"});
  EXPECT_FALSE(DecodeSettings(requester.savedSettings.back())->Fullscreen);
}

TEST_F(ManagerTest, EachChangeSavesTheWholeRecordOnce) {
  Make(960, 540);
  // The SE volume comes first here, but the BGM mute comes first in the record: 70 and 40 give an
  // SE mute of 30 and a BGM mute of 60, compared below as {60, 30}.
  manager->RequestSaveVolume(70, 40);
  manager->RequestSaveVolume(70, 40);  // the same values save again
  // The only change of these whose caller gives an id; the others save with 0.
  manager->RequestSaveVibrationEnabled(8, false);
  manager->RequestSaveGamepadStyle("right-action");
  manager->SetFullscreen(true);
  manager->SetFullscreen(true);  // already fullscreen: nothing
  // Six calls give five saves, as the second switch to fullscreen finds nothing to change.
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"save settings 0", "save settings 0", "save settings 8",
                                                          "save settings 0", "save settings 0"}));
  std::vector<Settings> saved;
  for (const auto& bytes : requester.savedSettings) saved.push_back(DecodeSettings(bytes).value());
  EXPECT_EQ(saved[0], (Settings{60, 30, false, "", false}));
  EXPECT_EQ(saved[1], saved[0]);
  EXPECT_EQ(saved[2], (Settings{60, 30, true, "", false}));
  EXPECT_EQ(saved[3], (Settings{60, 30, true, "right-action", false}));
  // Each record still holds the changes made before it, since a save writes all the settings and
  // not just the new one.
  EXPECT_EQ(saved[4], (Settings{60, 30, true, "right-action", true}));
}

TEST_F(ManagerTest, TheFullscreenKeyTogglesALandscapeWindow) {
  Make(960, 540);
  Start(NewScene("scene"));
  devices.Hold(input::KeyF4);
  ASSERT_TRUE(Tick());
  devices.Release(input::KeyF4);
  EXPECT_TRUE(host.fullscreen);
  // A tick with the key up lies between the two presses, so that the second counts as a new press.
  ASSERT_TRUE(Tick());
  devices.Hold(input::KeyF4);
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(host.fullscreen);
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"save settings 0", "save settings 0"}));
}

TEST_F(ManagerTest, VibrationFollowsTheSettings) {
  Make(960, 540);
  const input::GamepadID pad = devices.Connect("Xbox Controller");
  // The pad is used and the input updated before the first vibration, so that the manager's input
  // knows of the pad.
  devices.HoldButton(pad, input::StandardGamepadButtonRightBottom);
  devices.Tick();
  manager->UpdateInput();
  manager->Vibrate(input::VibrateTypeStrong);
  EXPECT_EQ(devices.vibrations.size(), 1u);
  manager->RequestSaveVibrationEnabled(0, false);
  manager->Vibrate(input::VibrateTypeStrong);
  // Still the one vibration from before: the second call stopped at the setting.
  EXPECT_EQ(devices.vibrations.size(), 1u);
}

TEST_F(ManagerTest, UndecodableStoredBytesStopTheProgram) {
  // Only reached when the loader did not check them.
  // A map of two entries that ends after the first.
  const std::vector<uint8_t> damaged{0x82, 0xa7, 'b', 'g', 'm', 'M', 'u', 't', 'e', 0x00};
  // rfind with position 0 can match only at the start, so this checks the beginning of the message
  // and leaves the decoder's own words open.
  EXPECT_EQ(base::PanicMessage([&] { Make(960, 540, 3, damaged); }).rfind("scene: msgpack encoding error: ", 0), 0u);
  // The same bytes, now handed over as the permanent data, with no settings stored.
  EXPECT_EQ(base::PanicMessage([&] { Make(960, 540, 3, std::nullopt, damaged); }).rfind("scene: msgpack encoding error: ", 0),
            0u);
}

// ---- permanent data ----

TEST_F(ManagerTest, PermanentVariablesGrowOnReadAndSaveWhole) {
  Make(960, 540);
  // Reading id 5 grows the empty list to six entries. The save of id 2 below then writes all six,
  // with -7 at its place and 0 elsewhere.
  EXPECT_EQ(manager->PermanentVariableValue(5), 0);
  EXPECT_TRUE(requester.requests.empty()) << "a read saves nothing";
  manager->RequestSavePermanentVariable(3, 2, -7);
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save permanent 3"});
  EXPECT_EQ(DecodePermanent(requester.savedPermanent.back())->Variables, (std::vector<int64_t>{0, 0, -7, 0, 0, 0}));
  EXPECT_EQ(manager->PermanentVariableValue(2), -7);
}

TEST_F(ManagerTest, AMinigameRecordGrowsTheListWithNil) {
  Make(960, 540);
  EXPECT_FALSE(manager->PermanentMinigame(2).has_value());
  // Id 2 on an empty list makes three entries; the first two were never written and stay empty.
  manager->RequestSavePermanentMinigame(0, 2, 40, 1700000000);
  const Permanent saved = DecodePermanent(requester.savedPermanent.back()).value();
  ASSERT_EQ(saved.Minigames.size(), 3u);
  EXPECT_FALSE(saved.Minigames[0].has_value());
  EXPECT_FALSE(saved.Minigames[1].has_value());
  EXPECT_EQ(saved.Minigames[2], (MinigameData{40, 1700000000}));
  EXPECT_EQ(manager->PermanentMinigame(2), (MinigameData{40, 1700000000}));
  // An id in a gap and an id past the end must look the same to the caller: no record.
  EXPECT_FALSE(manager->PermanentMinigame(1).has_value());
  EXPECT_FALSE(manager->PermanentMinigame(3).has_value());
}

TEST_F(ManagerTest, StoredPermanentDataIsRead) {
  Permanent stored;
  stored.Variables = {4, 5};
  stored.Minigames = {MinigameData{1, 2}};
  Make(960, 540, 3, std::nullopt, EncodePermanent(stored));
  EXPECT_EQ(manager->PermanentVariableValue(1), 5);
  EXPECT_EQ(manager->PermanentMinigame(0), (MinigameData{1, 2}));
}

TEST_F(ManagerTest, IdsOutOfRangeAreNotStoredButStillAnswered) {
  Make(960, 540);
  // The ids are one below the range, one above it, and the one for which id + 1 would overflow if
  // the list were grown before the check.
  for (const int64_t id : {int64_t{-1}, int64_t{1} << 16, INT64_MAX}) {
    EXPECT_EQ(manager->PermanentVariableValue(id), 0);
    manager->RequestSavePermanentVariable(1, id, 5);
    manager->RequestSavePermanentMinigame(2, id, 5, 5);
    EXPECT_FALSE(manager->PermanentMinigame(id).has_value());
  }
  // Three ids with two saves each.
  EXPECT_EQ(requester.savedPermanent.size(), 6u) << "each save is still made, so that its answer comes";
  // Equal to an empty record, so the refused ids neither stored a value nor lengthened a list.
  EXPECT_EQ(DecodePermanent(requester.savedPermanent.back()).value(), Permanent());
  // The highest id allowed, 65535, which needs a list of 65536 entries.
  manager->RequestSavePermanentVariable(1, (int64_t{1} << 16) - 1, 5);
  EXPECT_EQ(DecodePermanent(requester.savedPermanent.back())->Variables.size(), size_t{1} << 16);
}

}  // namespace
}  // namespace scene
