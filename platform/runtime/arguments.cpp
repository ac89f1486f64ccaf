/*
 * Keeps one process-wide copy of the argument vector, replaced as a whole by SetProgramArguments
 * and read by the two accessors.
 */
#include "platform/runtime/arguments.h"

#include <vector>

namespace platform {

namespace {
std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}
}  // namespace

void SetProgramArguments(int argc, const char* const* argv) { Arguments().assign(argv, argv + argc); }

// Before anything is stored the count is 0, not -1.
int ParamCount() { return Arguments().empty() ? 0 : static_cast<int>(Arguments().size()) - 1; }

std::string ParamStr(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= Arguments().size()) return std::string();
  return Arguments()[static_cast<std::size_t>(i)];
}

}  // namespace platform
