/*
 * Keeps the one current surface and passes message boxes and the shutdown on to it, so both act on
 * whatever SetSurface installed last.
 */
#include "platform/desktop/user32.h"

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/surface.h"

namespace platform {

namespace {
std::unique_ptr<Surface>& TheSurface() {
  static std::unique_ptr<Surface> surface;
  return surface;
}
}  // namespace

void SetSurface(std::unique_ptr<Surface> surface) { TheSurface() = std::move(surface); }

Surface* CurrentSurface() { return TheSurface().get(); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Surface* surface = CurrentSurface();
  // With no surface no box is shown, and the result 0 differs from IDOK.
  if (surface == nullptr) return 0;
  return surface->MessageBox(owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type);
}

void ExitProcess(UINT exitCode) {
  if (Surface* surface = CurrentSurface()) surface->Shutdown();
  std::fflush(nullptr);
  std::exit(static_cast<int>(exitCode));
}

}  // namespace platform
