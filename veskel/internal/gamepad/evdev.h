// The Linux device layer: the kernel's evdev joystick devices in a folder
// (/dev/input), found at start-up and again when inotify reports a new or
// changed node there. Buttons, axes and hats are numbered as the mapping
// collection's Linux lines expect: buttons from BTN_JOYSTICK up, then the
// codes below it; the absolute axes but the hats; one hat per HATnX/HATnY
// pair. A pad is dropped when its node reports that the device is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "veskel/internal/gamepad/device.h"

namespace veskel::gamepad {

struct EvdevAxis {
  int Code = 0;
  int32_t Minimum = 0, Maximum = 0;
  int32_t Value = 0;
};

// What a node says of itself: its name and IDs, the key and absolute-axis
// codes it reports (increasing), and its state when opened.
struct EvdevInfo {
  std::string Name;
  uint16_t Bustype = 0, Vendor = 0, Product = 0, Version = 0;
  std::vector<int> Keys;
  std::vector<EvdevAxis> Axes;
  std::vector<int> PressedKeys;
};

// An opened node: its description and a non-blocking descriptor of its
// input events, which the pad owns.
struct EvdevNode {
  EvdevInfo Info;
  int FD = -1;
};

// Opens a node; none when it cannot be opened or does not describe itself.
using EvdevOpener = std::function<std::optional<EvdevNode>(const std::string& path)>;

// The SDL-style GUID: bus, vendor, product and version (little-endian, each
// followed by two zero bytes); without vendor and product the bus and the
// first 12 bytes of the name.
std::string EvdevGUID(const EvdevInfo& info);
bool IsJoystick(const EvdevInfo& info);

// A pad over an opened node; `onGone` is called when the node reports the
// device gone.
std::unique_ptr<Device> NewEvdevDevice(EvdevNode node, std::string path, std::function<void()> onGone);

// The system's nodes, opened with their ioctls.
std::optional<EvdevNode> OpenEvdevNode(const std::string& path);
std::unique_ptr<Platform> NewEvdevPlatform(std::string dir, EvdevOpener open);

}  // namespace veskel::gamepad
