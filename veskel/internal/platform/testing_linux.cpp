/*
 * Answers the test questions by talking to the X server directly. Each function opens its own
 * connection, takes only the window id from GLFW and closes the connection before returning; the
 * exception is the resource setter, whose handle keeps it open. Requests that change server state
 * are followed by XSync, so the server has processed them before the function goes on.
 */
#include "veskel/internal/platform/native.h"
#include "veskel/internal/platform/testing.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

namespace veskel::platform {

bool FocusForTesting(const Window* window) {
  // A connection of its own: the window system's is not for other threads.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  ::Window target = window ? glfwGetX11Window(window->native().window) : None;
  // With None as the target the server discards keyboard input until a new focus is set.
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
  // IsViewable needs the window and all its ancestors mapped; a mapped window under an unmapped
  // parent does not count.
  return known && attributes.map_state == IsViewable;
}

std::optional<std::vector<uint64_t>> CursorImageForTesting(const Window& window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const ::Window target = glfwGetX11Window(window.native().window);
  XWindowAttributes attributes{};
  std::optional<std::vector<uint64_t>> picture;
  if (XGetWindowAttributes(display, target, &attributes) != 0 && attributes.map_state == IsViewable) {
    // The cursor image is that of whatever lies under the pointer, so the pointer moves first and
    // XSync makes the server apply the move before the image is read.
    XWarpPointer(display, None, target, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSync(display, False);
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
      picture.emplace(std::vector<uint64_t>{image->width, image->height});
      // XFixes stores one pixel per unsigned long, which the insert converts element by element. A
      // 24x24 cursor gives 2 + 576 = 578 values.
      picture->insert(picture->end(), image->pixels, image->pixels + size_t{image->width} * image->height);
      XFree(image);
    }
  }
  XCloseDisplay(display);
  return picture;
}

std::optional<std::pair<std::string, std::string>> ClassNameForTesting(const Window& window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  XClassHint hint{};
  std::optional<std::pair<std::string, std::string>> names;
  if (XGetClassHint(display, glfwGetX11Window(window.native().window), &hint) != 0) {
    // Xlib allocated both strings for the caller, so they are copied here before being freed.
    names.emplace(hint.res_name != nullptr ? hint.res_name : "", hint.res_class != nullptr ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XCloseDisplay(display);
  return names;
}

namespace {

// Owns the connection and the property set through it. The destructor deletes the property, waits
// for the server to do so, and only then closes the connection.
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
  // Xlib read this string when the display was opened. Refusing to replace existing resources is
  // what lets the destructor delete the property without losing someone else's.
  if (XResourceManagerString(display) != nullptr) {
    XCloseDisplay(display);
    return nullptr;
  }
  XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XSync(display, False);
  // From here the handle closes the connection.
  return std::make_unique<xResources>(display);
}

}  // namespace veskel::platform
