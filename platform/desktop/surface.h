// A surface is where the desktop half of the platform shows itself: a
// scripted one for tests, a terminal one, a desktop one. Nothing above the
// platform layer knows which one runs.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop/user32.h"

namespace platform {

class Surface {
 public:
  virtual ~Surface() = default;

  // A modal message box: shown, then waited for until the user closes it.
  // Returns the button chosen.
  virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;

  // Puts the screen and terminal back before the process ends.
  virtual void Shutdown() {}
};

// The surface in use; set once at start (tests set their own).
void SetSurface(std::unique_ptr<Surface> surface);
Surface* CurrentSurface();

}  // namespace platform
