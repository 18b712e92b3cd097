/*
 * Finds gamepads among the event nodes of a directory and turns their kernel events into button,
 * axis and hat state. A platform object watches the directory through inotify, scans it, and adds
 * each node that has joystick keys to the registry as a device. A device owns its descriptor and
 * drains it on every poll; after the kernel drops events it reads the whole state again. Both
 * sides share an atomic flag: new directory events and a vanished pad set it, and the platform's
 * next Update then scans again. Init has to succeed first, because it opens the inotify descriptor
 * that Update reads.
 */
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/format.h"
#include "veskel/internal/gamepad/evdev.h"
#include "veskel/internal/gamepad/gamepad.h"

namespace veskel::gamepad {

namespace {

constexpr int kKeyCount = KEY_MAX + 1;
constexpr int kAbsCount = ABS_MAX + 1;
constexpr int kHatCount = 4;

bool IsHatAxis(int code) { return code >= ABS_HAT0X && code <= ABS_HAT3Y; }

std::string ErrnoText(int e) { return std::strerror(e); }

class EvdevDevice final : public Device {
 public:
  // Takes over node.FD, which the destructor closes. The lookup tables are filled before any state
  // is applied, since Apply drops codes that have no entry in them.
  EvdevDevice(EvdevNode node, std::string path, std::function<void()> onGone)
      : fd_(node.FD), path_(std::move(path)), onGone_(std::move(onGone)) {
    buttonOf_.fill(-1);
    axisOf_.fill(-1);
    // Buttons from BTN_JOYSTICK up, then the codes below it.
    std::vector<int> keys = node.Info.Keys;
    // The partition is stable, so codes keep their order within both groups: 256, 288, 304, 709
    // become 288, 304, 709, 256, that is buttons 0 to 3. Mappings address buttons by these
    // numbers, so another order would move them.
    std::stable_partition(keys.begin(), keys.end(), [](int k) { return k >= BTN_JOYSTICK; });
    for (int k : keys) {
      // A code outside the table or listed twice gets no second button.
      if (k < 0 || k >= kKeyCount || buttonOf_[size_t(k)] >= 0) continue;
      buttonOf_[size_t(k)] = static_cast<int>(buttons_.size());
      buttons_.push_back(false);
    }
    std::array<bool, kHatCount> hasHat{};
    for (const EvdevAxis& a : node.Info.Axes) {
      if (a.Code < 0 || a.Code >= kAbsCount) continue;
      if (IsHatAxis(a.Code)) {
        // The X and Y codes of a hat are neighbours, so halving the offset gives the hat number:
        // ABS_HAT0X + 2 and + 3 both give hat 1. Either one is enough for the hat to exist.
        hasHat[size_t((a.Code - ABS_HAT0X) / 2)] = true;
        continue;
      }
      if (axisOf_[size_t(a.Code)] >= 0) continue;
      axisOf_[size_t(a.Code)] = static_cast<int>(axes_.size());
      ranges_.push_back(a);
      axes_.push_back(0);
    }
    hatOf_.fill(-1);
    // Hats are numbered without gaps: a device with only hat 1 reports it as hat 0.
    for (int h = 0; h < kHatCount; ++h) {
      if (!hasHat[size_t(h)]) continue;
      hatOf_[size_t(h)] = static_cast<int>(hats_.size());
      hats_.push_back({0, 0});
    }
    // The node sends only changes, so a stick already held or a key already down when it was
    // opened has to come from the description.
    for (const EvdevAxis& a : node.Info.Axes) Apply(EV_ABS, a.Code, a.Value);
    for (int k : node.Info.PressedKeys) Apply(EV_KEY, k, 1);
  }

  ~EvdevDevice() override {
    if (fd_ >= 0) close(fd_);
  }

  const std::string& Path() const { return path_; }

  // Drains the descriptor, which has to be non-blocking or the poll would hang on a quiet pad.
  // True means still connected, false means gone, and an error means the read failed; the registry
  // empties the slot in the last two cases.
  base::Result<bool> Update() override {
    std::array<input_event, 64> events;
    for (;;) {
      ssize_t n = read(fd_, events.data(), sizeof(events));
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        if (errno == ENODEV) {
          // Sets the platform's flag. Its Update has already run in this poll, so the new scan
          // comes with the next one, when the slot is free and the path counts as unknown again.
          if (onGone_) onGone_();
          return false;
        }
        return base::Fail("gamepad: reading %s failed: %s", path_, ErrnoText(errno));
      }
      if (n == 0) return true;  // nothing more for now
      size_t count = size_t(n) / sizeof(input_event);
      for (size_t i = 0; i < count; ++i) {
        if (auto r = Handle(events[i]); !r) return std::unexpected(r.error());
      }
      // A short read has emptied the queue; a full batch of 64 may have more behind it.
      if (size_t(n) < sizeof(events)) return true;
    }
  }

  int ButtonCount() const override { return static_cast<int>(buttons_.size()); }
  int HatCount() const override { return static_cast<int>(hats_.size()); }

  bool IsButtonPressed(int i) const override {
    // An index out of range reads as not pressed; axes give 0 and hats centered in the same way,
    // so callers need not check the counts.
    return i >= 0 && static_cast<size_t>(i) < buttons_.size() && buttons_[size_t(i)];
  }

  double AxisValue(int i) const override {
    return i >= 0 && static_cast<size_t>(i) < axes_.size() ? axes_[size_t(i)] : 0;
  }

  int HatState(int i) const override {
    if (i < 0 || static_cast<size_t>(i) >= hats_.size()) return HatStateCentered;
    const auto& [x, y] = hats_[size_t(i)];
    // Only the signs count, and negative y is up: x = 1, y = 1 gives 2 | 4, right and down.
    int v = HatStateCentered;
    if (y < 0) v |= HatStateUp;
    if (x > 0) v |= HatStateRight;
    if (y > 0) v |= HatStateDown;
    if (x < 0) v |= HatStateLeft;
    return v;
  }

 private:
  // Passes events on to Apply unless the kernel has reported an overflow. The flag is a member
  // because the closing SYN_REPORT may arrive only in a later read.
  base::Result<> Handle(const input_event& e) {
    if (e.type == EV_SYN && e.code == SYN_DROPPED) {
      dropped_ = true;
      return {};
    }
    if (dropped_) {
      // The events up to the next report are incomplete: read the whole
      // state afresh instead.
      if (e.type == EV_SYN && e.code == SYN_REPORT) {
        dropped_ = false;
        return Resync();
      }
      return {};
    }
    Apply(e.type, e.code, e.value);
    return {};
  }

  // Stores one value under the number its code was given. The constructor, Handle and Resync all
  // come through here, so initial, live and reread state are scaled alike; codes without a number
  // are ignored.
  void Apply(int type, int code, int32_t value) {
    if (type == EV_KEY && code >= 0 && code < kKeyCount) {
      if (int b = buttonOf_[size_t(code)]; b >= 0) buttons_[size_t(b)] = value != 0;
    } else if (type == EV_ABS && code >= 0 && code < kAbsCount) {
      if (IsHatAxis(code)) {
        int h = hatOf_[size_t((code - ABS_HAT0X) / 2)];
        if (h < 0) return;
        auto& hat = hats_[size_t(h)];
        ((code - ABS_HAT0X) % 2 == 0 ? hat.first : hat.second) = value;
      } else if (int a = axisOf_[size_t(code)]; a >= 0) {
        const EvdevAxis& r = ranges_[size_t(a)];
        double span = static_cast<double>(r.Maximum) - r.Minimum;
        // Maps the axis range onto -1 to 1: with 0 to 255, 0 gives -1, 255 gives 1 and 128 gives
        // about 0.004. An empty range gives 0 instead of dividing by zero, and values beyond the
        // range are clamped.
        double v = span > 0 ? 2 * (static_cast<double>(value) - r.Minimum) / span - 1 : 0;
        axes_[size_t(a)] = std::clamp(v, -1.0, 1.0);
      }
    }
  }

  // Replaces the state with what the kernel holds now. Keys are applied whether up or down, so a
  // release lost in the overflow does not leave a button stuck.
  base::Result<> Resync() {
    std::array<uint8_t, kKeyCount / 8 + 1> keys{};
    if (ioctl(fd_, EVIOCGKEY(sizeof(keys)), keys.data()) < 0) {
      return base::Fail("gamepad: reading the keys of %s failed: %s", path_, ErrnoText(errno));
    }
    for (int k = 0; k < kKeyCount; ++k) Apply(EV_KEY, k, (keys[size_t(k / 8)] >> (k % 8)) & 1);
    for (int code = 0; code < kAbsCount; ++code) {
      // Asks only for axes that were numbered at construction. Their ranges stay those read when
      // the node was opened.
      bool known = IsHatAxis(code) ? hatOf_[size_t((code - ABS_HAT0X) / 2)] >= 0 : axisOf_[size_t(code)] >= 0;
      if (!known) continue;
      input_absinfo abs{};
      if (ioctl(fd_, EVIOCGABS(code), &abs) < 0) {
        return base::Fail("gamepad: reading the axes of %s failed: %s", path_, ErrnoText(errno));
      }
      Apply(EV_ABS, code, abs.value);
    }
    return {};
  }

  int fd_;
  std::string path_;
  std::function<void()> onGone_;
  std::array<int, kKeyCount> buttonOf_;  // key code -> button, or -1
  std::array<int, kAbsCount> axisOf_;    // axis code -> axis, or -1
  std::array<int, kHatCount> hatOf_;     // hat number -> hat, or -1
  // Runs parallel to axes_: ranges_[i] scales axes_[i], so both must grow together.
  std::vector<EvdevAxis> ranges_;
  std::vector<bool> buttons_;
  std::vector<double> axes_;
  std::vector<std::pair<int32_t, int32_t>> hats_;  // x, y
  bool dropped_ = false;
};

// Tests bit n of a kernel bitmap, lowest bit of each byte first: n = 289 is bit 1 of byte 36.
bool HasBit(const uint8_t* bits, int n) { return (bits[n / 8] >> (n % 8)) & 1; }

class EvdevPlatform final : public Platform {
 public:
  EvdevPlatform(std::string dir, EvdevOpener open) : dir_(std::move(dir)), open_(std::move(open)) {}
  ~EvdevPlatform() override {
    if (inotify_ >= 0) close(inotify_);
  }

  base::Result<> Init(Registry& registry) override {
    if (err_) return std::unexpected(*err_);
    if (inotify_ < 0) {
      // Non-blocking, so that the drain loop in Update ends once the queue is empty.
      int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd < 0) return base::Fail("gamepad: inotify_init1 failed: %s", ErrnoText(errno));
      // udev gives a new node its permissions after creating it: IN_ATTRIB.
      if (inotify_add_watch(fd, dir_.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0 && errno != ENOENT) {
        // close may overwrite errno, so it is kept for the message.
        int e = errno;
        close(fd);
        return base::Fail("gamepad: watching %s failed: %s", dir_, ErrnoText(e));
      }
      // Stored only once the watch step has passed, so after an earlier failure the next Init
      // starts over.
      inotify_ = fd;
    }
    // The scan follows the watch: a node created between the two is still reported and found by
    // Update, where the other order could miss it.
    if (auto r = Detect(registry); !r) {
      err_ = r.error();
      return r;
    }
    return {};
  }

  // Reads away all waiting notifications without looking at them. However many there were, one
  // scan of the whole directory follows.
  base::Result<> Update(Registry& registry) override {
    if (err_) return std::unexpected(*err_);
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      ssize_t n = read(inotify_, buffer, sizeof(buffer));
      if (n > 0) {
        changed_->store(1);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    // The flag is cleared before the scan, so a change signalled while it runs is kept for the
    // next Update.
    if (changed_->exchange(0) != 0) {
      if (auto r = Detect(registry); !r) err_ = r.error();
    }
    return {};
  }

  void SetNativeWindow(uintptr_t) override {}

 private:
  // Adds the joystick nodes that the registry does not hold yet. It may run any number of times,
  // because paths already held are skipped.
  base::Result<> Detect(Registry& registry) {
    DIR* d = opendir(dir_.c_str());
    if (!d) {
      if (errno == ENOENT) return {};  // no input devices on this machine
      return base::Fail("gamepad: opening %s failed: %s", dir_, ErrnoText(errno));
    }
    std::vector<std::string> paths;
    while (dirent* e = readdir(d)) {
      if (std::strncmp(e->d_name, "event", 5) == 0) paths.push_back(dir_ + "/" + e->d_name);
    }
    closedir(d);
    // Numeric order, so that event2 comes before event10.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
      // The paths share their directory and prefix, so a shorter one has fewer digits. The order
      // decides which pad gets the lower slot.
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& path : paths) {
      // The cast holds as long as the registry's devices all come from this platform. The path
      // never changes, so it is read without the pad's lock.
      if (registry.Find([&](const Gamepad& g) { return static_cast<const EvdevDevice&>(g.NativeDevice()).Path() == path; })) {
        continue;
      }
      std::optional<EvdevNode> node = open_(path);
      // An unreadable node is passed over without an error; a later change of its permissions
      // raises IN_ATTRIB and with it another scan.
      if (!node) continue;
      if (!IsJoystick(node->Info)) {
        // The descriptor is still owned here; for a joystick it passes to the device below.
        close(node->FD);
        continue;
      }
      // Taken before the node is moved from in the call below.
      std::string name = node->Info.Name, guid = EvdevGUID(node->Info);
      // A pad that is gone may come back on the same node: look again then.
      auto changed = changed_;
      registry.Add(name, guid, NewEvdevDevice(std::move(*node), path, [changed] { changed->store(1); }));
    }
    return {};
  }

  std::string dir_;
  EvdevOpener open_;
  int inotify_ = -1;
  // Shared with the callbacks of the devices, which hold the flag and not the platform: a pad may
  // outlive the platform.
  std::shared_ptr<std::atomic<int32_t>> changed_ = std::make_shared<std::atomic<int32_t>>(0);
  std::optional<base::Error> err_;  // a failed detection's; never cleared
};

}  // namespace

// Builds 16 bytes as 32 hex digits. Normally these are four fields, each low byte first and padded
// to four bytes: vendor 0x054c becomes 4c050000. With neither vendor nor product, the bus is
// followed by the first 12 bytes of the name, filled up with zeros.
std::string EvdevGUID(const EvdevInfo& info) {
  auto le16 = [](uint16_t v) { return base::Sprintf("%02x%02x0000", v & 0xFF, v >> 8); };
  if (info.Vendor == 0 && info.Product == 0) {
    std::string guid = base::Sprintf("%02x%02x0000", info.Bustype & 0xFF, info.Bustype >> 8);
    for (size_t i = 0; i < 12; ++i) {
      guid += base::Sprintf("%02x", i < info.Name.size() ? static_cast<uint8_t>(info.Name[i]) : 0);
    }
    return guid;
  }
  return le16(info.Bustype) + le16(info.Vendor) + le16(info.Product) + le16(info.Version);
}

// One key in either range is enough. Keyboard keys and mouse buttons lie below BTN_JOYSTICK, and
// touch and pen tools start at BTN_DIGI, so such nodes are turned away.
bool IsJoystick(const EvdevInfo& info) {
  return std::any_of(info.Keys.begin(), info.Keys.end(), [](int k) {
    return (k >= BTN_JOYSTICK && k < BTN_DIGI) || (k >= BTN_TRIGGER_HAPPY1 && k <= BTN_TRIGGER_HAPPY40);
  });
}

std::unique_ptr<Device> NewEvdevDevice(EvdevNode node, std::string path, std::function<void()> onGone) {
  return std::make_unique<EvdevDevice>(std::move(node), std::move(path), std::move(onGone));
}

// Reads a node's identity, abilities and present state. On success the caller owns the descriptor;
// on failure it is closed here and nothing is returned.
std::optional<EvdevNode> OpenEvdevNode(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;  // not ours to read (permissions), or gone again
  EvdevNode node;
  node.FD = fd;
  auto fail = [&] {
    close(fd);
    return std::nullopt;
  };
  uint8_t keyBits[KEY_MAX / 8 + 1] = {}, absBits[ABS_MAX / 8 + 1] = {}, keyState[KEY_MAX / 8 + 1] = {};
  input_id id{};
  // The ioctl is given one byte less than the array, so the name always ends in a zero.
  char name[256] = {};
  // A file that is not an input device fails at the first of these calls.
  if (ioctl(fd, EVIOCGID, &id) < 0 || ioctl(fd, EVIOCGBIT(EV_KEY, sizeof(keyBits)), keyBits) < 0 ||
      ioctl(fd, EVIOCGBIT(EV_ABS, sizeof(absBits)), absBits) < 0 ||
      ioctl(fd, EVIOCGKEY(sizeof(keyState)), keyState) < 0 || ioctl(fd, EVIOCGNAME(sizeof(name) - 1), name) < 0) {
    return fail();
  }
  node.Info.Name = name;
  node.Info.Bustype = id.bustype;
  node.Info.Vendor = id.vendor;
  node.Info.Product = id.product;
  node.Info.Version = id.version;
  // Codes are collected in increasing order, which the button and axis numbering builds on.
  for (int k = 0; k <= KEY_MAX; ++k) {
    if (HasBit(keyBits, k)) node.Info.Keys.push_back(k);
    if (HasBit(keyState, k)) node.Info.PressedKeys.push_back(k);
  }
  for (int a = 0; a <= ABS_MAX; ++a) {
    if (!HasBit(absBits, a)) continue;
    input_absinfo abs{};
    if (ioctl(fd, EVIOCGABS(a), &abs) < 0) return fail();
    node.Info.Axes.push_back({a, abs.minimum, abs.maximum, abs.value});
  }
  return node;
}

std::unique_ptr<Platform> NewEvdevPlatform(std::string dir, EvdevOpener open) {
  return std::make_unique<EvdevPlatform>(std::move(dir), std::move(open));
}

}  // namespace veskel::gamepad
