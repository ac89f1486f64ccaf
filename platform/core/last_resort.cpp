/*
 * Runs the body; an escaping exception's text is copied out before the exception dies, dispatching
 * to windows stops, and only then the box opens.
 */
#include "platform/core/last_resort.h"

#include <exception>
#include <string>

#include "platform/core/user32.h"

namespace platform {

int RunWithLastResortHandler(int (*body)(), const char* title) {
  std::string error;
  try {
    return body();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unknown error";
  }
  EnterFatalErrorState();
  MessageBoxA(HWND{}, error.c_str(), title, MB_OK | MB_ICONERROR);
  return 1;
}

}  // namespace platform
