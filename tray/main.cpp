// The program's entry point: the user's regional settings, the arguments,
// the surface to show itself on, then the tray program.
//
// The surface: the desktop's notification area where there is a display
// (DISPLAY or WAYLAND_DISPLAY) and it can be reached, otherwise this
// terminal. SELVARA_SURFACE=desktop or SELVARA_SURFACE=terminal forces one.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/desktop/last_resort.h"
#include "platform/desktop/surface.h"
#include "platform/terminal/terminal_surface.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/datetime.h"
#include "tray/tray.h"

#ifdef SELVARA_HAVE_DESKTOP_SURFACE
#include "platform/qt/qt_surface.h"
#endif

namespace {

std::unique_ptr<platform::Surface> DesktopSurface(int& argc, char** argv) {
#ifdef SELVARA_HAVE_DESKTOP_SURFACE
  return platform::MakeDesktopSurface(argc, argv);
#else
  (void)argc;
  (void)argv;
  return nullptr;
#endif
}

int NoSurface(const char* what) {
  std::fprintf(stderr, "selvara: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::LoadRegionalSettings();
  platform::SetProgramArguments(argc, argv);

  const char* forced = std::getenv("SELVARA_SURFACE");
  std::unique_ptr<platform::Surface> surface;
  if (forced != nullptr && std::strcmp(forced, "desktop") == 0) {
    surface = DesktopSurface(argc, argv);
    if (surface == nullptr) return NoSurface("SELVARA_SURFACE=desktop, but no desktop can be reached");
  } else if (forced != nullptr && std::strcmp(forced, "terminal") == 0) {
    surface = platform::MakeTerminalSurface();
    if (surface == nullptr) return NoSurface("SELVARA_SURFACE=terminal, but there is no terminal to draw on");
  } else {
    if (forced != nullptr && forced[0] != '\0')
      std::fprintf(stderr, "selvara: SELVARA_SURFACE is '%s'; it can be 'desktop' or 'terminal'\n", forced);
    surface = DesktopSurface(argc, argv);
    if (surface == nullptr) surface = platform::MakeTerminalSurface();
    if (surface == nullptr)
      return NoSurface("no desktop and no terminal to show the Moon on; start it in a terminal or on a desktop");
  }
  platform::SetSurface(std::move(surface));
  platform::ExitProcess(static_cast<platform::UINT>(
      platform::RunWithLastResortHandler(selvara::RunTrayProgram, selvara::ProgramTitle)));
}
