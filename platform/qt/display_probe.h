// Whether a display is there for Qt to start on, tested before Qt is let at
// it: Qt ends the process itself when the display it is given cannot be
// opened or has no platform plugin.
#pragma once

#include <string>

namespace platform {

// Whether the environment variable is set and not empty.
bool HasValue(const char* name);

// Whether the X display of DISPLAY accepts this user's connection and Qt's
// X11 plugin is there. The connection that found the display open is kept
// until CloseProbeConnection, to be closed once Qt has made its own: an X
// server that resets when its last client leaves would otherwise reset as
// it closes and refuse Qt's connection.
bool XcbUsable();
void CloseProbeConnection();

// Whether the Wayland compositor of WAYLAND_DISPLAY listens on its socket
// and Qt's Wayland plugin is there.
bool WaylandUsable();

// Whether at least one entry of a platform list ("wayland;xcb", entries
// perhaps with ":options") can start. Platforms other than X11 and Wayland
// are the user's own choice and taken as they are.
bool AnyPlatformStarts(const std::string& list);

}  // namespace platform
