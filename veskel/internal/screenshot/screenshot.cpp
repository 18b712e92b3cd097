/*
 * Watches one key and saves a screenshot when it goes down. Update turns a new press into a
 * pending flag, and the next Dump consumes it, so the screen is read after drawing and not during
 * an update. Several presses before one Dump yield a single file.
 */
#include "veskel/internal/screenshot/screenshot.h"

#include <cstdio>
#include <cstdlib>

#include "base/format.h"
#include "veskel/internal/input/keys.h"

namespace veskel::screenshot {

Dumper::Dumper(Options options) : options_(std::move(options)) {
  if (!options_.Getenv) options_.Getenv = [](const char* name) { return std::getenv(name); };
  if (!options_.Now) options_.Now = LocalTimeNow;
  if (!options_.Log) {
    options_.Log = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); };
  }
}

void Dumper::Update() {
  if (!started_) {
    started_ = true;
    if (const char* name = options_.Getenv("VESKEL_SCREENSHOT_KEY"); name != nullptr && *name != '\0') {
      // A name that gives no key code leaves key_ empty, and later updates stop early.
      key_ = input::KeyNameToKeyCode(name);
    }
    if (const char* name = options_.Getenv("VESKEL_INTERNAL_IMAGES_KEY"); name != nullptr && *name != '\0') {
      options_.Log(base::Sprintf("%s is disabled. Specify a build tag 'veskeldebug' to enable it.\n",
                                 "VESKEL_INTERNAL_IMAGES_KEY"));
    }
  }
  if (!key_) return;
  if (!options_.IsKeyPressed(*key_)) {
    keyCount_ = 0;
    return;
  }
  // The count is 1 only on the first update of a press; held updates raise it further, and a
  // release sets it back to 0.
  if (++keyCount_ == 1) toTakeScreenshot_ = true;
}

void Dumper::Dump(const ReadScreen& readScreen, bool transparent) {
  if (!toTakeScreenshot_) return;
  // Cleared before the attempt, so a failed save is not retried on each frame.
  toTakeScreenshot_ = false;
  if (auto r = takeScreenshot(readScreen, transparent); !r) {
    options_.Log(base::Sprintf("Could not save screenshot: %s\n", r.error().Message()));
  }
}

base::Result<> Dumper::takeScreenshot(const ReadScreen& readScreen, bool transparent) {
  auto name = AvailableFilename(options_.Folder, "screenshot_", ".png", options_.Now());
  if (!name) return base::Fail("screenshot: %w", name.error());
  auto pixels = readScreen();
  if (!pixels) return base::Fail("screenshot: reading the screen: %w", pixels.error());
  const std::string path = options_.Folder.empty() ? *name : options_.Folder + "/" + *name;
  if (auto r = WritePNG(path, *pixels, transparent); !r) return r;
  options_.Log(base::Sprintf("Saved screenshot: %s\n", *name));
  return {};
}

}  // namespace veskel::screenshot
