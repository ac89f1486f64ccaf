// Runs the whole tray program in a child process on the scripted surface:
// a virtual clock (the local time starts at a given instant and runs with
// the surface's milliseconds, optionally faster), a private runtime folder
// for the single-instance identity, and the user's actions from a script.
// The child's record comes back as values: each platform call with its
// arguments and result, what the surface showed and what the user did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted/scripted_surface.h"

namespace selvara::testing {

struct Life {
  int Status = -1;
  std::vector<platform::Recorded> Record;

  // The index of the first entry from `from` on with that name whose first
  // arguments match args, or -1.
  int Find(std::string_view name, const std::vector<platform::Arg>& args = {}, int from = 0) const;
  int Count(std::string_view name, const std::vector<platform::Arg>& args = {}) const;
  // Entry i; an empty one when i is -1 or past the end.
  const platform::Recorded& operator[](int i) const;
  // The virtual time of entry i in milliseconds, or -1.
  long TimeOf(int i) const;
  // Entry i's argument of that name as a number or a text, and its result
  // as a number.
  std::int64_t Number(int i, std::string_view name) const;
  std::string Text(int i, std::string_view name) const;
  std::int64_t ResultOf(int i) const;
  // The entries of the menu opened at entry i ("surface.OpenMenu"), in order.
  std::vector<platform::Recorded> MenuAt(int i) const;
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
