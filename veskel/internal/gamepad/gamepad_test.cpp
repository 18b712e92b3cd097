/*
 * Checks the registry and its pads against a scripted device layer. A test plugs in pads, changes
 * their scripted state and polls; the changes show up in the pads only after that poll. The cases
 * cover slot numbers, errors at each stage, the standard layout and a pad held after its removal.
 * The last one queries from a second thread while the first polls.
 */
#include "veskel/internal/gamepad/gamepad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "veskel/internal/gamepad/scripted.h"

namespace veskel::gamepad {
namespace {

using testing::ScriptedPlatform;

// A GUID that the database loaded in SetUp has a name and a standard mapping for; the default one
// in Plug has neither.
constexpr std::string_view kXInputGamepad = "78696e70757401000000000000000000";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names and mappings come from process-wide data, so it is set up anew for every test.
    gamepaddb::Reset(gamepaddb::PlatformWindows);
    ASSERT_TRUE(gamepaddb::Update(gamepaddb::AdditionalGLFWGamepads()).has_value());
  }
  // Returns the scripted side of the pad: what a test writes there is what the next poll reads.
  // The pad gets its slot only in the next Update.
  std::shared_ptr<testing::ScriptedState> Plug(std::string name, int buttons = 4, int axes = 2, int hats = 0,
                                                std::string guid = "00000000000000000000000000000001") {
    return ScriptedPlatform::Plug(*script, std::move(name), std::move(guid), buttons, axes, hats);
  }
  void MustUpdate() {
    auto r = registry.Update();
    ASSERT_TRUE(r.has_value()) << r.error().Message();
  }
  std::vector<ID> IDs() const { return registry.AppendGamepadIDs({}); }

  // Declared before the registry, whose initialiser already uses it.
  std::shared_ptr<ScriptedPlatform::Script> script = std::make_shared<ScriptedPlatform::Script>();
  Registry registry{std::make_unique<ScriptedPlatform>(script)};
};

TEST_F(RegistryTest, SlotsAreReusedFromTheFirstFreeOne) {
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{});
  auto a = Plug("A");
  auto b = Plug("B");
  MustUpdate();
  EXPECT_EQ(IDs(), (std::vector<ID>{0, 1}));
  EXPECT_EQ(registry.Get(0)->Name(), "A");

  // Only slot 0 is emptied; B keeps ID 1.
  a->Connected = false;
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{1});
  EXPECT_EQ(registry.Get(0), nullptr);
  // The IDs are added behind those passed in.
  EXPECT_EQ(registry.AppendGamepadIDs({7}), (std::vector<ID>{7, 1}));

  // C takes the free slot 0, and D is appended as slot 2.
  Plug("C");
  Plug("D");
  MustUpdate();
  EXPECT_EQ(IDs(), (std::vector<ID>{0, 1, 2}));
  EXPECT_EQ(registry.Get(0)->Name(), "C");
  EXPECT_EQ(registry.Get(2)->Name(), "D");
  // A negative ID, one past the slots, and one that would become 0 and find C if it were cut to 32
  // bits.
  for (ID id : {ID(-1), ID(3), ID(1) << 40}) EXPECT_EQ(registry.Get(id), nullptr) << id;
}

TEST_F(RegistryTest, AReadErrorRemovesThatPadAndStopsThePollForThisUpdate) {
  auto a = Plug("A");
  auto b = Plug("B");
  MustUpdate();
  // A sits in slot 0 and is polled first, so its error ends the round before B is reached.
  a->ReadError = base::Errorf("scripted: read failed");
  int readsOfB = b->Reads;
  auto r = registry.Update();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "scripted: read failed");
  EXPECT_EQ(IDs(), std::vector<ID>{1});
  EXPECT_EQ(b->Reads, readsOfB) << "later slots wait for the next Update";
  // With A gone, the next poll gets to B again.
  MustUpdate();
  EXPECT_EQ(b->Reads, readsOfB + 1);
}

TEST_F(RegistryTest, ADeviceWithMoreThan32ButtonsIsNeverListed) {
  // Detection puts this pad in slot 0 before it is dropped, which is why the one with exactly 32
  // buttons gets ID 1.
  auto big = Plug("Big", 33);
  Plug("Fits", 32);
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{1});
  EXPECT_EQ(big->Reads, 0) << "dropped before the poll";
}

TEST_F(RegistryTest, AFailedInitialisationIsRetried) {
  script->InitErrors.push_back(base::Errorf("scripted: no library"));
  Plug("A");
  auto r = registry.Update();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "scripted: no library");
  EXPECT_EQ(IDs(), std::vector<ID>{});
  MustUpdate();
  MustUpdate();
  // One failed attempt and one that succeeded; the third Update does not initialise again.
  EXPECT_EQ(script->Inits, 2);
  EXPECT_EQ(IDs(), std::vector<ID>{0});
}

TEST_F(RegistryTest, AnUpdateErrorOfTheDeviceLayerKeepsThePadsAsTheyWere) {
  auto a = Plug("A");
  MustUpdate();
  // Polled once as pressed. The release and the disconnection below are then scripted together
  // with a detection error, so neither may be seen.
  a->Buttons[2] = true;
  MustUpdate();
  script->UpdateError = base::Errorf("scripted: detection failed");
  a->Buttons[2] = false;
  a->Connected = false;
  EXPECT_FALSE(registry.Update().has_value());
  EXPECT_EQ(IDs(), std::vector<ID>{0}) << "not polled, so not removed";
  // Still the value from the last complete poll.
  EXPECT_TRUE(registry.Get(0)->Button(2));
}

TEST_F(RegistryTest, NamesComeFromTheDatabaseWhenItHasOne) {
  Plug("Xbox Controller", 10, 6, 1, std::string(kXInputGamepad));
  Plug("Some Stick");
  MustUpdate();
  EXPECT_EQ(registry.Get(0)->Name(), "XInput Gamepad (GLFW)");
  EXPECT_EQ(registry.Get(1)->Name(), "Some Stick");
}

TEST_F(RegistryTest, TheStandardLayoutReadsTheRawStateThroughTheMapping) {
  auto x = Plug("Xbox Controller", 10, 6, 1, std::string(kXInputGamepad));
  auto plain = Plug("No line", 4, 2, 0);
  MustUpdate();
  auto pad = registry.Get(0);
  ASSERT_TRUE(pad->IsStandardLayoutAvailable());
  // Set on the scripted side only; the pads show it after the next poll.
  x->Buttons[0] = true;
  x->Axes[1] = -0.75;
  x->Hats[0] = HatStateLeftUp;
  plain->Buttons[0] = true;
  plain->Axes[0] = 1;
  MustUpdate();
  EXPECT_TRUE(pad->IsStandardButtonPressed(gamepaddb::StandardButtonRightBottom));
  EXPECT_EQ(pad->StandardAxisValue(gamepaddb::StandardAxisLeftStickVertical), -0.75);
  // One diagonal hat position presses two standard buttons, up and left.
  EXPECT_TRUE(pad->IsStandardButtonPressed(gamepaddb::StandardButtonLeftTop));
  EXPECT_TRUE(pad->IsStandardButtonPressed(gamepaddb::StandardButtonLeftLeft));
  EXPECT_FALSE(pad->IsStandardButtonPressed(gamepaddb::StandardButtonLeftRight));

  auto other = registry.Get(1);
  EXPECT_FALSE(other->IsStandardLayoutAvailable());
  EXPECT_FALSE(other->IsStandardButtonPressed(gamepaddb::StandardButtonRightBottom));
  EXPECT_EQ(other->StandardAxisValue(gamepaddb::StandardAxisLeftStickHorizontal), 0);
  EXPECT_TRUE(other->Button(0)) << "numbered buttons still work";
  // The pad has buttons 0 to 3, so 4 is out of range and reads as not pressed.
  EXPECT_FALSE(other->Button(4));
  EXPECT_EQ(other->Axis(-1), 0);
}

TEST_F(RegistryTest, APadStaysReadableAfterItWasRemoved) {
  auto a = Plug("A");
  MustUpdate();
  // This second reference keeps the pad alive when the registry lets go of it.
  auto held = registry.Get(0);
  a->Buttons[1] = true;
  MustUpdate();
  a->Connected = false;
  MustUpdate();
  EXPECT_EQ(registry.Get(0), nullptr);
  // The state of the last successful read remains.
  EXPECT_TRUE(held->Button(1));
  held->Vibrate(std::chrono::milliseconds(100), 1, 1);
}

TEST_F(RegistryTest, TheNativeWindowReachesTheDeviceLayer) {
  // Passed on at once, even before the first Update has initialised the device layer.
  registry.SetNativeWindow(0xABC);
  EXPECT_EQ(script->Window, 0xABCu);
}

// Run by the thread-sanitizer build: the game thread's queries against the
// main thread's polls, detections and removals.
TEST_F(RegistryTest, TheGameThreadQueriesWhileTheMainThreadPolls) {
  std::atomic<bool> done{false};
  std::thread game([&] {
    while (!done.load()) {
      for (ID id : IDs()) {
        // The list and the lookup lock separately, so a pad may be removed between them and Get
        // may return null.
        if (auto pad = registry.Get(id)) {
          // The results do not matter; the calls are there to meet the polls.
          pad->Name();
          pad->IsStandardButtonPressed(gamepaddb::StandardButtonRightBottom);
          pad->StandardAxisValue(gamepaddb::StandardAxisLeftStickVertical);
          pad->IsStandardLayoutAvailable();
          pad->Hat(0);
          pad->Vibrate(std::chrono::milliseconds(1), 1, 1);
        }
      }
    }
  });
  std::vector<std::shared_ptr<testing::ScriptedState>> pads;
  for (int i = 0; i < 300; ++i) {
    // A pad is added every third round and the oldest is pulled every seventh: 100 added and 43
    // pulled leave 57.
    if (i % 3 == 0) pads.push_back(Plug("Xbox Controller", 10, 6, 1, std::string(kXInputGamepad)));
    if (i % 7 == 0 && !pads.empty()) {
      pads.front()->Connected = false;
      pads.erase(pads.begin());
    }
    for (auto& p : pads) {
      p->Buttons[0] = i % 2 == 0;
      p->Axes[1] = (i % 5) / 5.0;
    }
    // A failed assertion in here returns only from the helper, so the thread is still joined
    // below; destroying it unjoined would end the process.
    MustUpdate();
  }
  done.store(true);
  // Joined before the final count, while the fixture the thread uses still exists.
  game.join();
  EXPECT_EQ(IDs().size(), pads.size());
}

}  // namespace
}  // namespace veskel::gamepad
