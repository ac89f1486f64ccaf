/*
 * Appends each traced call to a file and gives its name and arguments to a recording surface,
 * which returns an id for adding the result later.
 */
#include "platform/desktop/trace.h"

#include <cstdlib>
#include <optional>
#include <utility>

namespace platform {

std::FILE* TraceFile() {
  static std::FILE* file = [] {
    const char* path = std::getenv("SELVARA_TRACE");
    return path != nullptr && path[0] != '\0' ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

void WriteTraceLine(std::FILE* file, std::string text) {
  // Stepping by 2 skips the backslash and n just written: a break at index 1 becomes two
  // characters, and the search resumes at 3.
  for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos; i += 2) text.replace(i, 1, "\\n");
  Surface* s = CurrentSurface();
  const std::uint64_t ticks = s != nullptr ? s->TickCount() : 0;
  std::fprintf(file, "%llu %s\n", static_cast<unsigned long long>(ticks), text.c_str());
  std::fflush(file);
}

std::string Quoted(LPCSTR text) { return text == nullptr ? std::string("null") : "\"" + std::string(text) + "\""; }

CallValue Value(LPCSTR text) { return text == nullptr ? CallValue{} : CallValue{std::string(text)}; }
CallValue Value(const std::string& text) { return CallValue{text}; }

CallRecord::CallRecord(const char* name, std::vector<CallValue> args) {
  Surface* s = CurrentSurface();
  // Without a recording surface surface_ stays null, and Returns merely passes the result through.
  if (s == nullptr || !s->Recording()) return;
  surface_ = s;
  id_ = s->RecordCall(Call{name, std::move(args), std::nullopt});
}

}  // namespace platform
