#include "platform/qt/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Whether a platform plugin of that file-name prefix ("libqxcb") is where
// Qt looks for plugins; without it Qt would stop the process.
bool PluginPresent(const QString& prefix) {
  for (const QString& folder : QCoreApplication::libraryPaths()) {
    const QDir platforms(folder + QStringLiteral("/platforms"));
    if (!platforms.entryList({prefix + QStringLiteral("*.so")}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// The connection that found the X display open, kept until Qt has made its
// own: an X server that resets when its last client leaves (one started
// for this program alone, say) would otherwise reset as this one closes,
// refuse Qt's connection made during the reset, and Qt would abort.
xcb_connection_t* ProbeConnection = nullptr;

}  // namespace

bool HasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void CloseProbeConnection() {
  if (ProbeConnection != nullptr) xcb_disconnect(ProbeConnection);
  ProbeConnection = nullptr;
}

namespace {

// Whether the X display of DISPLAY accepts this user's connection.
bool XDisplayOpens() {
  if (!HasValue("DISPLAY")) return false;
  if (ProbeConnection != nullptr) return true;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection != nullptr && xcb_connection_has_error(connection) == 0) {
    ProbeConnection = connection;
    return true;
  }
  if (connection != nullptr) xcb_disconnect(connection);
  return false;
}

// Whether the Wayland compositor of WAYLAND_DISPLAY listens on its socket.
bool WaylandReachable() {
  if (!HasValue("WAYLAND_DISPLAY")) return false;
  std::string path = std::getenv("WAYLAND_DISPLAY");
  if (path.front() != '/') {
    if (!HasValue("XDG_RUNTIME_DIR")) return false;
    path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + path;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool XcbUsable() { return XDisplayOpens() && PluginPresent(QStringLiteral("libqxcb")); }
bool WaylandUsable() { return WaylandReachable() && PluginPresent(QStringLiteral("libqwayland")); }

// Whether at least one entry of a platform list ("wayland;xcb", entries
// perhaps with ":options") can start. Platforms other than X11 and Wayland
// are the user's own choice and taken as they are.
bool AnyPlatformStarts(const std::string& list) {
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t end = std::min(list.find(';', from), list.size());
    const std::string entry = list.substr(from, end - from);
    const std::string name = entry.substr(0, entry.find(':'));
    if (name == "xcb" ? XcbUsable() : name.rfind("wayland", 0) == 0 ? WaylandUsable() : !name.empty()) return true;
    from = end + 1;
  }
  return false;
}

}  // namespace platform
