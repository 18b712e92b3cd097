// The evdev layer against recorded devices: a recording (testdata/*.events)
// gives a node's description and its input events, which are fed as the
// kernel's input_event records through a pipe to the same reader that reads
// a real node.
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "veskel/internal/gamepad/evdev.h"
#include "veskel/internal/gamepad/gamepad.h"

namespace veskel::gamepad {
namespace {

namespace fs = std::filesystem;

// A recording being played: the pipe's write end and the frames of events
// that the test has not sent yet.
struct Playback {
  // Owned; while it is open, an empty pipe reads as EAGAIN, like a quiet node.
  int WriteFD = -1;
  std::deque<std::vector<input_event>> Frames;
  ~Playback() {
    if (WriteFD >= 0) close(WriteFD);
  }
  // Sends the next frame's events.
  void SendFrame() {
    ASSERT_FALSE(Frames.empty());
    const auto& events = Frames.front();
    // One write for the whole frame, checked to be complete: a partial one could leave the reader
    // with half a record.
    ssize_t n = write(WriteFD, events.data(), events.size() * sizeof(input_event));
    ASSERT_EQ(n, static_cast<ssize_t>(events.size() * sizeof(input_event)));
    // Removed last, because `events` refers to the front frame.
    Frames.pop_front();
  }
};

// The playbacks by full path, so that a test can send further frames to a node the registry
// opened. The map outlives a single test, and TearDown empties it.
std::map<std::string, std::shared_ptr<Playback>>& Playbacks() {
  static std::map<std::string, std::shared_ptr<Playback>> p;
  return p;
}

// Opens a recording as if it were a node, sending its first frame.
std::optional<EvdevNode> OpenRecording(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  EvdevNode node;
  auto playback = std::make_shared<Playback>();
  std::vector<input_event> frame;
  std::string line;
  while (std::getline(in, line)) {
    // Cuts off the letter and the colon; a bare "F:" leaves nothing to parse.
    std::istringstream fields(line.size() > 2 ? line.substr(2) : "");
    if (line.starts_with("N: ")) {
      node.Info.Name = line.substr(3);
    } else if (line.starts_with("I: ")) {
      unsigned bus, vendor, product, version;
      // Only the identity is written in hex; the other lines hold decimal numbers.
      fields >> std::hex >> bus >> vendor >> product >> version;
      node.Info.Bustype = uint16_t(bus), node.Info.Vendor = uint16_t(vendor);
      node.Info.Product = uint16_t(product), node.Info.Version = uint16_t(version);
    } else if (line.starts_with("K: ")) {
      for (int k; fields >> k;) node.Info.Keys.push_back(k);
    } else if (line.starts_with("A: ")) {
      EvdevAxis a;
      fields >> a.Code >> a.Minimum >> a.Maximum >> a.Value;
      node.Info.Axes.push_back(a);
    } else if (line.starts_with("E: ")) {
      input_event e{};
      int type, code, value;
      fields >> type >> code >> value;
      e.type = uint16_t(type), e.code = uint16_t(code), e.value = value;
      // Events collect until an "F:" line closes their frame. Any after the last "F:" are never
      // sent.
      frame.push_back(e);
    } else if (line.starts_with("F:")) {
      // An "F:" with no events before it makes an empty frame, which lets a pad be opened with
      // nothing to read.
      playback->Frames.push_back(std::move(frame));
      frame.clear();
    }
  }
  int fds[2];
  // Non-blocking as a real node is opened; otherwise the reader would wait forever on the empty
  // pipe.
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
  node.FD = fds[0];
  playback->WriteFD = fds[1];
  // Sent during the open, so the same registry Update that adds the pad also reads these events.
  if (!playback->Frames.empty()) playback->SendFrame();
  Playbacks()[path] = playback;
  return node;
}

// Runs a registry over a temporary directory. A recording written there is noticed through
// inotify, as a new node would be, and opened by OpenRecording.
class EvdevTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gamepaddb::Reset(gamepaddb::PlatformUnix);
    ASSERT_TRUE(gamepaddb::Update(gamepaddb::DatabaseText()).has_value());
    char pattern[] = "/tmp/gamepad-evdev.XXXXXX";
    // mkdtemp writes the real name into the array, so it is copied only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    registry = std::make_unique<Registry>(NewEvdevPlatform(dir, OpenRecording));
  }
  void TearDown() override {
    // Destroying the registry closes the pipes' read ends; the write ends follow with the
    // playbacks.
    registry.reset();
    Playbacks().clear();
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next Update scans.
  void Record(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
  void Copy(const std::string& fixture, const std::string& name) {
    // PLAYER_SOURCE_DIR has to be set, as a string cannot be made from a null pointer.
    fs::copy_file(std::string(std::getenv("PLAYER_SOURCE_DIR")) + "/veskel/internal/gamepad/testdata/" + fixture,
                  dir + "/" + name);
  }
  void MustUpdate() {
    auto r = registry->Update();
    ASSERT_TRUE(r.has_value()) << r.error().Message();
  }
  std::vector<ID> IDs() const { return registry->AppendGamepadIDs({}); }

  std::string dir;
  std::unique_ptr<Registry> registry;
};

TEST_F(EvdevTest, ARecordedPadPluggedInIsFoundAndRead) {
  // The first Update sets up the watch and scans an empty directory, so what is copied in below
  // has to be found through a notification.
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{});
  Copy("ds4.events", "event3");
  // Its keys are all below BTN_JOYSTICK, so the node is opened and turned away.
  Record("event10", "N: A keyboard\nI: 0011 0001 0001 ab41\nK: 1 2 3 30 31\nF:\n");
  // It has a joystick key, but its name does not start with "event", so it is never opened.
  Record("mouse0", "N: Not an event node\nK: 304\n");
  MustUpdate();
  ASSERT_EQ(IDs(), std::vector<ID>{0});
  auto pad = registry->Get(0);
  // Bus 3, vendor 054c, product 05c4 and version 8111, each with its low byte first.
  EXPECT_EQ(pad->SDLID(), "030000004c050000c405000011810000");
  EXPECT_EQ(pad->Name(), "PS4 Controller");
  EXPECT_EQ(pad->ButtonCount(), 13);
  EXPECT_EQ(pad->HatCount(), 1);
  ASSERT_TRUE(pad->IsStandardLayoutAvailable());
  using namespace gamepaddb;
  EXPECT_TRUE(pad->IsStandardButtonPressed(StandardButtonRightBottom));
  EXPECT_FALSE(pad->IsStandardButtonPressed(StandardButtonRightRight));
  EXPECT_EQ(pad->StandardAxisValue(StandardAxisLeftStickHorizontal), -1.0);
  // The value 128 in a range of 0 to 255 is just off the centre, about 0.004.
  EXPECT_EQ(pad->StandardAxisValue(StandardAxisLeftStickVertical), 2 * 128 / 255.0 - 1);
  EXPECT_EQ(pad->Hat(0), HatStateLeftUp);
  EXPECT_TRUE(pad->IsStandardButtonPressed(StandardButtonLeftTop));
  EXPECT_TRUE(pad->IsStandardButtonPressed(StandardButtonLeftLeft));
  EXPECT_TRUE(pad->IsStandardButtonPressed(StandardButtonFrontBottomLeft));

  // The next frame goes to the pad that is already open; `pad` sees it after the poll.
  Playbacks()[dir + "/event3"]->SendFrame();
  MustUpdate();
  EXPECT_FALSE(pad->IsStandardButtonPressed(StandardButtonRightBottom));
  EXPECT_EQ(pad->Axis(2), 2 * 100 / 255.0 - 1);
  EXPECT_EQ(pad->Hat(0), HatStateLeftUp) << "unchanged";
  // Nothing was sent, so the read gives EAGAIN, which counts as connected.
  MustUpdate();
  EXPECT_EQ(IDs(), std::vector<ID>{0}) << "a quiet pad stays";
}

TEST_F(EvdevTest, ButtonsAxesAndHatsAreNumberedAsTheLinuxLinesExpect) {
  // Key 709 lies in the trigger-happy range, and axis codes 18 and 19 are the second hat. The
  // events press 256 and 709, push that hat right and down and move axis 0 to its minimum.
  Record("event0",
         "N: Odd Stick\nI: 0003 1234 5678 0100\n"
         "K: 256 288 304 709\n"
         "A: 0 -32768 32767 0\nA: 5 0 1023 1023\nA: 18 -1 1 0\nA: 19 -1 1 0\nA: 40 -5 5 5\n"
         "E: 1 256 1\nE: 1 709 1\nE: 3 18 1\nE: 3 19 1\nE: 3 0 -32768\nE: 0 0 0\nF:\n");
  MustUpdate();
  ASSERT_EQ(IDs(), std::vector<ID>{0});
  auto pad = registry->Get(0);
  EXPECT_EQ(pad->SDLID(), "03000000341200007856000000010000");
  EXPECT_EQ(pad->Name(), "Odd Stick");
  ASSERT_EQ(pad->ButtonCount(), 4);
  // From BTN_JOYSTICK up (288, 304, 709), then the codes below it (256).
  EXPECT_FALSE(pad->Button(0));
  EXPECT_FALSE(pad->Button(1));
  EXPECT_TRUE(pad->Button(2));
  EXPECT_TRUE(pad->Button(3));
  // The hats are not axes: 0, 5 and 40 are axes 0 to 2.
  EXPECT_EQ(pad->Axis(0), -1.0);
  // No event touches this axis or the next; their values come from the description.
  EXPECT_EQ(pad->Axis(1), 1.0);
  EXPECT_EQ(pad->Axis(2), 1.0);
  // There is no fourth axis, and an unknown index reads as 0.
  EXPECT_EQ(pad->Axis(3), 0.0);
  EXPECT_EQ(pad->HatCount(), 1) << "HAT1X/HAT1Y is the first hat there is";
  EXPECT_EQ(pad->Hat(0), HatStateRightDown);
}

TEST_F(EvdevTest, AGUIDFromTheNameWithoutVendorAndProduct) {
  EvdevInfo info;
  info.Bustype = 5;
  info.Name = "Pad";
  // The bus in four bytes, then 50 61 64 for "Pad" and nine zero bytes.
  EXPECT_EQ(EvdevGUID(info), "05000000506164000000000000000000");
}

TEST_F(EvdevTest, DroppedEventsAreReadAfreshAndAFailedReadRemovesThePad) {
  // After SYN_DROPPED the state is read from the node again; a pipe has no
  // state to give, so the read fails and the pad goes.
  Record("event0", "N: Pad\nI: 0003 0001 0002 0003\nK: 304\nF:\nE: 0 3 0\nE: 1 304 1\nE: 0 0 0\nF:\n");
  MustUpdate();
  ASSERT_EQ(IDs(), std::vector<ID>{0});
  Playbacks()[dir + "/event0"]->SendFrame();
  auto r = registry->Update();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "gamepad: reading the keys of " + dir + "/event0 failed: Inappropriate ioctl for device");
  EXPECT_EQ(IDs(), std::vector<ID>{});
}

TEST(EvdevSystem, ANodeThatIsNotAnInputDeviceIsNotOpened) {
  char path[] = "/tmp/gamepad-node.XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The file opens, but it does not answer the input ioctls.
  EXPECT_FALSE(OpenEvdevNode(path).has_value());
  unlink(path);
}

TEST(EvdevSystem, TheSystemLayerRunsWithoutPads) {
  // This machine has no joystick (and may have no /dev/input at all).
  Registry registry(NewPlatform());
  // The first round initialises the device layer and scans; the second only looks for changes.
  for (int i = 0; i < 2; ++i) {
    auto r = registry.Update();
    ASSERT_TRUE(r.has_value()) << r.error().Message();
  }
}

}  // namespace
}  // namespace veskel::gamepad
