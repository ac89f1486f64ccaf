// The record of the platform's calls. Each call is built once as data (its
// name, its arguments by name, its result) and goes from there to whoever
// listens: the file named by SELVARA_TRACE as one line of text (for looking
// into a running program), the file named by SELVARA_RECORD as lines of JSON
// (for end-to-end tests), and a surface that keeps a record (the scripted
// one, for tests).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/user32.h"

namespace platform {

// The value of an argument or result in the record of calls.
CallValue Value(LPCSTR text);
CallValue Value(const std::string& text);
template <typename T>
requires std::is_integral_v<T> || std::is_enum_v<T> CallValue Value(T number) {
  return CallValue{static_cast<std::int64_t>(number)};
}

// An argument of a call: its name, its value, how the text trace writes it.
template <typename T>
CallArg Param(const char* name, const T& value, ArgForm form = ArgForm::Plain) {
  return CallArg{name, Value(value), form};
}

// The call as the text trace writes it: Name(argument, ...), and " = result"
// when it has one.
std::string CallText(const Call& call);

// The call as one line of JSON (without the line break):
// {"at":ms,"call":number,"name":...,"args":{name:value,...}} and "result"
// when it has one; and the line that gives a call's result once it returns:
// {"at":ms,"call":number,"result":value}. Numbers are JSON integers, texts
// strings, none null.
std::string CallJson(std::uint64_t atMs, std::uint64_t number, const Call& call);
std::string ResultJson(std::uint64_t atMs, std::uint64_t number, const CallValue& result);

// Builds a call's record as it starts and gives it to every listener; Returns
// gives them its result as the call returns it. Nothing is kept when no one
// listens.
class CallRecord {
 public:
  CallRecord(const char* name, std::vector<CallArg>&& args);
  // A call whose result is there before it is written (it is written with it).
  CallRecord(const char* name, std::vector<CallArg>&& args, CallValue result);
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;

  template <typename T>
  T Returns(T result) const {
    if (listening_) Finish(Value(result));
    return result;
  }

 private:
  void Start(const char* name, std::vector<CallArg>&& args, std::optional<CallValue> result);
  void Finish(CallValue result) const;

  bool listening_ = false;
  std::uint64_t number_ = 0;
  CallRecorder* recorder_ = nullptr;
  mutable Call call_;  // its result is added as it returns
};

}  // namespace platform
