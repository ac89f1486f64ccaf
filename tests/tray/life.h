// Runs the whole tray program in a child process on the scripted surface:
// a virtual clock (the local time starts at a given instant and runs with
// the surface's milliseconds, optionally faster), a private runtime folder
// for the single-instance identity, and the user's actions from a script.
// The child's record of platform calls comes back as lines "<ms> <call>".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scripted/scripted_surface.h"

namespace selvara::testing {

struct Life {
  int Status = -1;
  std::vector<std::string> Log;

  // The index of the first line from `from` on that contains text, or -1.
  int Find(const std::string& text, int from = 0) const;
  int Count(const std::string& text) const;
  // The virtual time of line i, in milliseconds.
  long TimeOf(int i) const;
  std::string Dump() const;
};

struct LifeOptions {
  std::vector<std::string> Arguments;  // after the program's name
  const char* Zone = "UTC";
  const char* Locale = "C.UTF-8";
  double StartLocal = 38342.0;  // 2004-12-21 00:00 local time
  double ClockSpeed = 1;        // local seconds per virtual second
  double NanAfterMs = -1;       // the clock gives NaN from then on (an escaped error)
  std::string RuntimeFolder;    // the private folder; a fresh one when empty
};

Life RunLife(const LifeOptions& options, const std::function<void(platform::ScriptedSurface&)>& script);

// A fresh private folder for the single-instance identity.
std::string MakeRuntimeFolder();

}  // namespace selvara::testing
