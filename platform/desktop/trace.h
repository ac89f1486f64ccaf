// The record of the platform's calls: each call as one line in the file
// named by SELVARA_TRACE (for looking into a running program and for
// end-to-end tests), and, on a surface that keeps a record (the scripted one,
// for tests), as a line and as the call's name, arguments and result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/desktop/surface.h"
#include "platform/desktop/user32.h"

namespace platform {

// The trace file, opened once for appending, or null when SELVARA_TRACE is
// unset or empty.
std::FILE* TraceFile();

// Writes one line to the trace file, its line breaks as "\n", after the
// current surface's tick count.
void WriteTraceLine(std::FILE* file, std::string text);

// Records a call on a surface that keeps such a record, and in the trace file.
template <typename... Parts>
void Trace(const Parts&... parts) {
  Surface* s = CurrentSurface();
  const bool recording = s != nullptr && s->Recording();
  std::FILE* file = TraceFile();
  if (!recording && file == nullptr) return;
  std::ostringstream line;
  (line << ... << parts);
  if (recording) s->Record(line.str());
  if (file != nullptr) WriteTraceLine(file, line.str());
}

// A text as the trace writes it: in double quotes, or null.
std::string Quoted(LPCSTR text);

// The value of an argument or result in the record of calls.
CallValue Value(LPCSTR text);
CallValue Value(const std::string& text);
template <typename T>
  requires std::is_integral_v<T> || std::is_enum_v<T>
CallValue Value(T number) {
  return CallValue{static_cast<std::int64_t>(number)};
}

// Gives a recording surface the call as values as it starts; Returns gives
// it the call's result as the call returns it.
class CallRecord {
 public:
  CallRecord(const char* name, std::vector<CallValue> args);
  template <typename T>
  T Returns(T result) const {
    if (surface_ != nullptr && surface_ == CurrentSurface()) surface_->RecordResult(id_, Value(result));
    return result;
  }

 private:
  Surface* surface_ = nullptr;
  std::size_t id_ = 0;
};

}  // namespace platform
