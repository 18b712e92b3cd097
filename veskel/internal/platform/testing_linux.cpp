#include "veskel/internal/platform/native.h"
#include "veskel/internal/platform/testing.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>

namespace veskel::platform {

bool FocusForTesting(const Window* window) {
  // A connection of its own: the window system's is not for other threads.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  ::Window target = window ? glfwGetX11Window(window->native().window) : None;
  XSetInputFocus(display, target, RevertToNone, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool ShownForTesting(const Window& window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XWindowAttributes attributes{};
  const bool known = XGetWindowAttributes(display, glfwGetX11Window(window.native().window), &attributes) != 0;
  XCloseDisplay(display);
  return known && attributes.map_state == IsViewable;
}

namespace {

class xResources final : public XResources {
 public:
  explicit xResources(Display* display) : display_(display) {}
  ~xResources() override {
    XDeleteProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "RESOURCE_MANAGER", False));
    XSync(display_, False);
    XCloseDisplay(display_);
  }

 private:
  Display* display_;
};

}  // namespace

std::unique_ptr<XResources> SetXResourcesForTesting(const std::string& text) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  const Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
  if (XResourceManagerString(display) != nullptr) {
    XCloseDisplay(display);
    return nullptr;
  }
  XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XSync(display, False);
  return std::make_unique<xResources>(display);
}

}  // namespace veskel::platform
