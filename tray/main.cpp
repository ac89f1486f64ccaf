// The program's entry point: the user's regional settings, the arguments,
// the surface to show itself on, then the tray program.
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "platform/desktop/last_resort.h"
#include "platform/desktop/surface.h"
#include "platform/desktop/terminal_surface.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/datetime.h"
#include "tray/tray.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::LoadRegionalSettings();
  platform::SetProgramArguments(argc, argv);

  std::unique_ptr<platform::Surface> surface = platform::MakeTerminalSurface();
  if (surface == nullptr) {
    std::fprintf(stderr,
                 "selvara: no desktop and no terminal to show the Moon on; start it in a terminal "
                 "or on a desktop\n");
    return 1;
  }
  platform::SetSurface(std::move(surface));
  platform::ExitProcess(static_cast<platform::UINT>(
      platform::RunWithLastResortHandler(selvara::RunTrayProgram, selvara::ProgramTitle)));
}
