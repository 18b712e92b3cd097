// Test support of the window seam (not product code): moving the
// keyboard focus as another program would, for tests of what the engine
// does while its window is unfocused.
#pragma once

namespace veskel::platform {

class Window;

// Gives the focus to `window`, or to no window at all when null; safe
// from any thread. False where the system does not let a test do it.
bool FocusForTesting(const Window* window);

}  // namespace veskel::platform
