// Test support of the window seam (not product code): moving the
// keyboard focus as another program would, for tests of what the engine
// does while its window is unfocused, and asking the window system whether
// a window is on the screen and which cursor it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veskel::platform {

class Window;

// Gives the focus to `window`, or to no window at all when null; safe
// from any thread. False where the system does not let a test do it.
bool FocusForTesting(const Window* window);

// Whether the window system shows `window` (mapped and viewable on X,
// visible on Windows), asked of the window system itself rather than of the
// engine's records; safe from any thread.
bool ShownForTesting(const Window& window);

// The picture of the cursor the window system shows over `window` (the
// pointer moved onto the window's centre on X): its width, its height and
// its pixels, comparable with another of the same call. On Windows the
// window's own answer to the cursor question (WM_SETCURSOR) gives the
// cursor handle instead, and only on the window's own thread: elsewhere
// none, as wherever the system cannot tell.
std::optional<std::vector<uint64_t>> CursorImageForTesting(const Window& window);

// The window's class as the window system holds it for the desktop: X11's
// WM_CLASS, its instance and class parts. None on Windows, and when the
// window has none.
std::optional<std::pair<std::string, std::string>> ClassNameForTesting(const Window& window);

// Sets the X screen's resources (the root window's RESOURCE_MANAGER, as
// xrdb does) for the handle's life; the window system reads them as it
// starts. The handle's connection keeps the server from resetting, which
// would drop them. Null where there are no X resources (Windows) or when
// the display has resources of its own.
class XResources {
 public:
  virtual ~XResources() = default;
};
std::unique_ptr<XResources> SetXResourcesForTesting(const std::string& text);

}  // namespace veskel::platform
