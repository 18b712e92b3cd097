/*
 * Answers which keys and buttons are down through GLFW's state queries, and passes typed
 * characters and scrolls on through GLFW callbacks. The callbacks receive just a window handle, so
 * a map shared by the whole process leads from that handle to the devices' state and its handlers.
 * New fills the map entry and installs the callbacks; the destructor puts the earlier callbacks
 * back and removes the entry. If the window goes first, WindowDestroyed removes the entry and
 * clears the stored handle, and that null handle makes each later query return its idle value
 * without calling GLFW.
 */
#include <GLFW/glfw3.h>

#include <array>
#include <map>

#include "veskel/internal/platform/input.h"
#include "veskel/internal/platform/native.h"

namespace veskel::platform {
namespace {

// The GLFW key of each of the engine's physical keys, in the engine's order.
constexpr std::array<int, PhysicalKeyCount> glfwKeys = {
    GLFW_KEY_A, GLFW_KEY_B, GLFW_KEY_C, GLFW_KEY_D, GLFW_KEY_E, GLFW_KEY_F, GLFW_KEY_G, GLFW_KEY_H, GLFW_KEY_I,
    GLFW_KEY_J, GLFW_KEY_K, GLFW_KEY_L, GLFW_KEY_M, GLFW_KEY_N, GLFW_KEY_O, GLFW_KEY_P, GLFW_KEY_Q, GLFW_KEY_R,
    GLFW_KEY_S, GLFW_KEY_T, GLFW_KEY_U, GLFW_KEY_V, GLFW_KEY_W, GLFW_KEY_X, GLFW_KEY_Y, GLFW_KEY_Z,
    GLFW_KEY_LEFT_ALT,       // AltLeft
    GLFW_KEY_RIGHT_ALT,      // AltRight
    GLFW_KEY_DOWN,           // ArrowDown
    GLFW_KEY_LEFT,           // ArrowLeft
    GLFW_KEY_RIGHT,          // ArrowRight
    GLFW_KEY_UP,             // ArrowUp
    GLFW_KEY_GRAVE_ACCENT,   // Backquote
    GLFW_KEY_BACKSLASH,      // Backslash
    GLFW_KEY_BACKSPACE,      // Backspace
    GLFW_KEY_LEFT_BRACKET,   // BracketLeft
    GLFW_KEY_RIGHT_BRACKET,  // BracketRight
    GLFW_KEY_CAPS_LOCK,      // CapsLock
    GLFW_KEY_COMMA,          // Comma
    GLFW_KEY_MENU,           // ContextMenu
    GLFW_KEY_LEFT_CONTROL,   // ControlLeft
    GLFW_KEY_RIGHT_CONTROL,  // ControlRight
    GLFW_KEY_DELETE,         // Delete
    GLFW_KEY_0, GLFW_KEY_1, GLFW_KEY_2, GLFW_KEY_3, GLFW_KEY_4, GLFW_KEY_5, GLFW_KEY_6, GLFW_KEY_7, GLFW_KEY_8,
    GLFW_KEY_9,
    GLFW_KEY_END,     // End
    GLFW_KEY_ENTER,   // Enter
    GLFW_KEY_EQUAL,   // Equal
    GLFW_KEY_ESCAPE,  // Escape
    GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3, GLFW_KEY_F4, GLFW_KEY_F5, GLFW_KEY_F6, GLFW_KEY_F7, GLFW_KEY_F8,
    GLFW_KEY_F9, GLFW_KEY_F10, GLFW_KEY_F11, GLFW_KEY_F12,
    GLFW_KEY_HOME,         // Home
    GLFW_KEY_INSERT,       // Insert
    GLFW_KEY_LEFT_SUPER,   // MetaLeft
    GLFW_KEY_RIGHT_SUPER,  // MetaRight
    GLFW_KEY_MINUS,        // Minus
    GLFW_KEY_NUM_LOCK,     // NumLock
    GLFW_KEY_KP_0, GLFW_KEY_KP_1, GLFW_KEY_KP_2, GLFW_KEY_KP_3, GLFW_KEY_KP_4, GLFW_KEY_KP_5, GLFW_KEY_KP_6,
    GLFW_KEY_KP_7, GLFW_KEY_KP_8, GLFW_KEY_KP_9,
    GLFW_KEY_KP_ADD,        // NumpadAdd
    GLFW_KEY_KP_DECIMAL,    // NumpadDecimal
    GLFW_KEY_KP_DIVIDE,     // NumpadDivide
    GLFW_KEY_KP_ENTER,      // NumpadEnter
    GLFW_KEY_KP_EQUAL,      // NumpadEqual
    GLFW_KEY_KP_MULTIPLY,   // NumpadMultiply
    GLFW_KEY_KP_SUBTRACT,   // NumpadSubtract
    GLFW_KEY_PAGE_DOWN,     // PageDown
    GLFW_KEY_PAGE_UP,       // PageUp
    GLFW_KEY_PAUSE,         // Pause
    GLFW_KEY_PERIOD,        // Period
    GLFW_KEY_PRINT_SCREEN,  // PrintScreen
    GLFW_KEY_APOSTROPHE,    // Quote
    GLFW_KEY_SCROLL_LOCK,   // ScrollLock
    GLFW_KEY_SEMICOLON,     // Semicolon
    GLFW_KEY_LEFT_SHIFT,    // ShiftLeft
    GLFW_KEY_RIGHT_SHIFT,   // ShiftRight
    GLFW_KEY_SLASH,         // Slash
    GLFW_KEY_SPACE,         // Space
    GLFW_KEY_TAB,           // Tab
};

// Indexed by the engine's button number: 0 is left, 1 right, 2 middle.
constexpr std::array<int, MouseButtonCount> glfwMouseButtons = {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT,
                                                                GLFW_MOUSE_BUTTON_MIDDLE};

}  // namespace

// Lives on the heap at a fixed address, because the map below holds a raw pointer to it while the
// owning unique_ptr is moved from New into the object.
struct InputDevices::Native {
  // Null once the window has been destroyed; the handle must not reach GLFW after that.
  GLFWwindow* window = nullptr;
  InputHandlers handlers;
  // The callbacks in place before New, null if there were none. They are kept to be restored, and
  // are not called while the devices are attached.
  GLFWcharmodsfun previousChar = nullptr;
  GLFWscrollfun previousScroll = nullptr;
};

namespace {

// The devices of each window. GLFW calls back on the thread that polls the
// events, the same thread that makes and destroys the devices, so the map
// needs no lock. The window's user pointer stays free for the window's own
// code.
std::map<GLFWwindow*, InputDevices::Native*>& devicesOfWindows() {
  // The map doesn't own its values, so an entry has to be erased before its Native is freed.
  static std::map<GLFWwindow*, InputDevices::Native*> devices;
  return devices;
}

// Looks up with find, since operator[] would insert a null entry for a window without devices.
InputDevices::Native* devicesOf(GLFWwindow* window) {
  auto it = devicesOfWindows().find(window);
  return it == devicesOfWindows().end() ? nullptr : it->second;
}

void onChar(GLFWwindow* window, unsigned int codepoint, int /*mods*/) {
  // An empty std::function throws when called, so a handler left unset is skipped here.
  if (InputDevices::Native* native = devicesOf(window); native != nullptr && native->handlers.Char) {
    Guarded([&] { native->handlers.Char(static_cast<char32_t>(codepoint)); });
  }
}

void onScroll(GLFWwindow* window, double x, double y) {
  if (InputDevices::Native* native = devicesOf(window); native != nullptr && native->handlers.Scroll) {
    Guarded([&] { native->handlers.Scroll(x, y); });
  }
}

}  // namespace

std::unique_ptr<InputDevices> InputDevices::New(Window& window, InputHandlers handlers) {
  auto native = std::make_unique<Native>();
  native->window = window.GLFWHandle();
  native->handlers = std::move(handlers);
  // Registered ahead of the callbacks, so that they find their devices from the first event on.
  devicesOfWindows()[native->window] = native.get();
  native->previousChar = glfwSetCharModsCallback(native->window, onChar);
  native->previousScroll = glfwSetScrollCallback(native->window, onScroll);
  // The constructor is private, which rules out std::make_unique here.
  return std::unique_ptr<InputDevices>(new InputDevices(std::move(native)));
}

InputDevices::InputDevices(std::unique_ptr<Native> native) : native_(std::move(native)) {}

InputDevices::~InputDevices() {
  // WindowDestroyed has already erased the entry, and there is no window left to restore callbacks
  // on.
  if (native_->window == nullptr) return;
  glfwSetCharModsCallback(native_->window, native_->previousChar);
  glfwSetScrollCallback(native_->window, native_->previousScroll);
  devicesOfWindows().erase(native_->window);
}

// Does nothing for a window that has no devices. The InputDevices object itself stays valid and
// may be destroyed later.
void InputDevices::WindowDestroyed(GLFWwindow* window) {
  if (Native* native = devicesOf(window); native != nullptr) native->window = nullptr;
  devicesOfWindows().erase(window);
}

bool InputDevices::Attached() const { return native_->window != nullptr; }

bool InputDevices::KeyDown(int key) const {
  // The range check keeps the index inside glfwKeys: 0 is A, 26 is AltLeft and 104, the last, is
  // Tab.
  if (native_->window == nullptr || key < 0 || key >= PhysicalKeyCount) return false;
  // GLFW returns the state it last recorded while processing events, so the answer changes only as
  // events are polled.
  return glfwGetKey(native_->window, glfwKeys[static_cast<size_t>(key)]) == GLFW_PRESS;
}

bool InputDevices::MouseButtonDown(int button) const {
  if (native_->window == nullptr || button < 0 || button >= MouseButtonCount) return false;
  return glfwGetMouseButton(native_->window, glfwMouseButtons[static_cast<size_t>(button)]) == GLFW_PRESS;
}

std::pair<double, double> InputDevices::CursorPosition() const {
  double x = 0;
  double y = 0;
  // Without a window the result is (0, 0), which is also a real cursor position; Attached tells
  // the two apart.
  if (native_->window == nullptr) return {x, y};
  glfwGetCursorPos(native_->window, &x, &y);
  return {x, y};
}

}  // namespace veskel::platform
