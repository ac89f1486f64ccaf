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
#include <string_view>

#include "platform/core/last_resort.h"
#include "platform/core/surface.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/datetime.h"
#include "platform/terminal/terminal_surface.h"
#include "tray/tray.h"

#ifdef SELVARA_HAVE_DESKTOP_SURFACE
#include "platform/qt/qt_surface.h"
#endif

#ifndef SELVARA_VERSION
// Starts the program: it answers --help or --version, or else takes over the user's locale and the
// place arguments, picks one surface and runs the tray program on it. The order matters, as the
// help has to work without a display or terminal, and the arguments are stored before the desktop
// code can touch them. A surface that can't be had ends the program with 1 and a line on standard
// error; otherwise the tray program's own result becomes the exit status.
#define SELVARA_VERSION "0"
#endif

namespace {

constexpr const char* Usage =
    "Usage: selvara [NAME... LATITUDE LONGITUDE]\n"
    "       selvara --help | --version\n"
    "\n"
    "Shows the phase of the Moon in the desktop's notification area, with a menu of\n"
    "the phase, the Moon's age, this lunation's phases and the rise, transit and set\n"
    "of the Moon and the Sun at the place. At every start a \"Location\" box shows\n"
    "the place; the icon appears when it is closed. One copy runs for each user: a\n"
    "second one ends at once, unless the first still shows its Location box.\n"
    "\n"
    "The place is a name of one or more words followed by the latitude (north\n"
    "positive) and the longitude (WEST positive, east negative), in degrees, with\n"
    "your locale's decimal separator. With fewer than three arguments the default\n"
    "place, Harlsend 55.03N 1.25W, is used. Example: selvara Home 59.91 -10.75\n"
    "\n"
    "Where it shows itself: in the notification area where a desktop can be reached\n"
    "(DISPLAY or WAYLAND_DISPLAY), otherwise in this terminal, drawn with its menu\n"
    "and boxes. SELVARA_SURFACE=desktop or SELVARA_SURFACE=terminal chooses one.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "(only as the one argument; otherwise every argument belongs to the place)\n"
    "\n"
    "See also: selvara-status (the same lines, or JSON, on standard output) and\n"
    "selvara-autostart (start Selvara at login with your place); man selvara.\n";

// 0 when the arguments are the one word --help or --version and its text
// was printed, -1 when they are a place.
int PrintHelpOrVersion(int argc, char** argv) {
  // argc counts the program's name, so 2 means a single argument. With `selvara --help 59.91
  // -10.75` the word --help is part of a place's name.
  if (argc != 2) return -1;
  const std::string_view argument = argv[1];
  const char* text = nullptr;
  if (argument == "--help")
    text = Usage;
  else if (argument == "--version")
    text = "selvara " SELVARA_VERSION "\n";
  else
    return -1;
  // The output is buffered, so a full disk or a closed pipe may show only at the flush; checking
  // fputs alone would report success.
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "selvara: cannot write to standard output\n");
    return 1;
  }
  return 0;
}

// argc is a reference because the desktop toolkit may take out options of its own and lower the
// count. Gives null when the program is built without desktop support, which the caller handles
// like a desktop that can't be reached.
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
  if (const int status = PrintHelpOrVersion(argc, argv); status >= 0) return status;
  // A C or C++ program starts in the "C" locale; the empty name switches to the one from the
  // user's environment, which decides the decimal separator.
  std::setlocale(LC_ALL, "");
  platform::LoadRegionalSettings();
  // Has to come before DesktopSurface, which gets argc by reference and may change it.
  platform::SetProgramArguments(argc, argv);

  const char* forced = std::getenv("SELVARA_SURFACE");
  std::unique_ptr<platform::Surface> surface;
  if (forced != nullptr && std::strcmp(forced, "desktop") == 0) {
    surface = DesktopSurface(argc, argv);
    // A forced surface has no fallback: the user asked for this one, so the terminal isn't tried.
    if (surface == nullptr) return NoSurface("SELVARA_SURFACE=desktop, but no desktop can be reached");
  } else if (forced != nullptr && std::strcmp(forced, "terminal") == 0) {
    surface = platform::MakeTerminalSurface();
    if (surface == nullptr) return NoSurface("SELVARA_SURFACE=terminal, but there is no terminal to draw on");
  } else {
    // An unset or empty variable means the automatic choice without a word. Another value, such as
    // "qt", gets this message and then the automatic choice too.
    if (forced != nullptr && forced[0] != '\0')
      std::fprintf(stderr, "selvara: SELVARA_SURFACE is '%s'; it can be 'desktop' or 'terminal'\n", forced);
    surface = DesktopSurface(argc, argv);
    if (surface == nullptr) surface = platform::MakeTerminalSurface();
    if (surface == nullptr)
      return NoSurface("no desktop and no terminal to show the Moon on; start it in a terminal or on a desktop");
  }
  platform::SetSurface(std::move(surface));
  // Hands the status over through ExitProcess, so main has no return statement after it.
  platform::ExitProcess(
      static_cast<platform::UINT>(platform::RunWithLastResortHandler(selvara::RunTrayProgram, selvara::ProgramTitle)));
}
