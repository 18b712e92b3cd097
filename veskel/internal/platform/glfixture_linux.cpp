// The X server's state as the kernel's socket tables tell it, for a test
// whose display refused a connection: an X server refuses a client only at
// its client limit (an Xvfb's -maxclients, 256 unless set, one of them its
// own), while connections beyond its accept queue wait their turn.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/format.h"
#include "veskel/internal/platform/glfixture.h"

namespace veskel::platform {
namespace {

// The number of the display ":N" or ":N.S" names; empty for another form.
std::string DisplayNumber(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return "";
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return "";
  return number;
}

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::string DisplayStateForTesting() {
  const char* env = std::getenv("DISPLAY");
  const std::string display = env != nullptr ? env : "";
  const std::string number = DisplayNumber(display);
  std::string state = base::Sprintf("DISPLAY=%q", display);
  if (!number.empty()) {
    // The server's own ends of its connections carry its socket's name
    // (abstract or in /tmp/.X11-unix); state 01 is a listening socket, 03
    // a connected one.
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::ifstream table("/proc/net/unix");
    std::string line;
    int64_t listening = 0, clients = 0;
    std::getline(table, line);
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string num, refs, protocol, flags, type, st, inode, name;
      if (!(fields >> num >> refs >> protocol >> flags >> type >> st >> inode >> name)) continue;
      if (name != path && name != "@" + path) continue;
      if (st == "01") listening++;
      if (st == "03") clients++;
    }
    state += base::Sprintf("; the server listens on %d sockets (%s) with %d clients connected", listening, path,
                           clients);
    // ss gives each listening socket's waiting connections and its queue.
    if (FILE* ss = popen("ss -xlnH 2>/dev/null", "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, ss) != nullptr) {
        std::istringstream fields(buffer);
        std::string netid, st, waiting, backlog, name;
        if (!(fields >> netid >> st >> waiting >> backlog >> name)) continue;
        if (name == path || name == "@" + path) {
          state += base::Sprintf("; %s: %s connections waiting of %s", name, waiting, backlog);
        }
      }
      pclose(ss);
    }
  }
  state += base::Sprintf("; load average %s", FirstLine("/proc/loadavg"));
  state += " (the server's reason for a refusal, when it gave one, is on the standard error above)";
  return state;
}

}  // namespace veskel::platform
