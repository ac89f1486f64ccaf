#include "platform/core/trace.h"

#include <cstdlib>
#include <optional>
#include <utility>

namespace platform {

namespace {

// A file named by an environment variable, opened once for appending, or
// null when the variable is unset or empty.
std::FILE* OpenNamedFile(const char* variable) {
  const char* path = std::getenv(variable);
  return path != nullptr && path[0] != '\0' ? std::fopen(path, "a") : nullptr;
}

std::FILE* TraceFile() {
  static std::FILE* const file = OpenNamedFile("SELVARA_TRACE");
  return file;
}

std::FILE* RecordFile() {
  static std::FILE* const file = OpenNamedFile("SELVARA_RECORD");
  return file;
}

CallRecorder* CurrentRecorder() {
  Surface* s = CurrentSurface();
  return s != nullptr ? s->Recorder() : nullptr;
}

std::uint64_t Ticks() {
  Surface* s = CurrentSurface();
  return s != nullptr ? s->TickCount() : 0;
}

void WriteLine(std::FILE* file, const std::string& line) {
  std::fputs(line.c_str(), file);
  std::fputc('\n', file);
  std::fflush(file);
}

std::string ValueText(const CallValue& value, bool quoted) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
  if (const auto* t = std::get_if<std::string>(&value)) return quoted ? "\"" + *t + "\"" : *t;
  return "null";
}

void AppendJsonText(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char digits[] = "0123456789abcdef";
          out += "\\u00";
          out += digits[(c >> 4) & 0xF];
          out += digits[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendJsonValue(std::string& out, const CallValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value))
    out += std::to_string(*n);
  else if (const auto* t = std::get_if<std::string>(&value))
    AppendJsonText(out, *t);
  else
    out += "null";
}

std::string JsonStart(std::uint64_t atMs, std::uint64_t number) {
  return "{\"at\":" + std::to_string(atMs) + ",\"call\":" + std::to_string(number);
}

}  // namespace

CallValue Value(LPCSTR text) { return text == nullptr ? CallValue{} : CallValue{std::string(text)}; }
CallValue Value(const std::string& text) { return CallValue{text}; }

std::string CallText(const Call& call) {
  std::string text = call.Name + "(";
  for (std::size_t i = 0; i < call.Args.size(); ++i) {
    const CallArg& arg = call.Args[i];
    if (arg.Form == ArgForm::AfterSlash)
      text += "/";
    else if (i > 0)
      text += ", ";
    if (arg.Form == ArgForm::Named) text += arg.Name + "=";
    text += ValueText(arg.Value, arg.Form != ArgForm::Word);
  }
  text += ")";
  if (call.Result) text += " = " + ValueText(*call.Result, true);
  return text;
}

std::string CallJson(std::uint64_t atMs, std::uint64_t number, const Call& call) {
  std::string out = JsonStart(atMs, number) + ",\"name\":";
  AppendJsonText(out, call.Name);
  out += ",\"args\":{";
  for (std::size_t i = 0; i < call.Args.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonText(out, call.Args[i].Name);
    out += ':';
    AppendJsonValue(out, call.Args[i].Value);
  }
  out += '}';
  if (call.Result) {
    out += ",\"result\":";
    AppendJsonValue(out, *call.Result);
  }
  return out + "}";
}

std::string ResultJson(std::uint64_t atMs, std::uint64_t number, const CallValue& result) {
  std::string out = JsonStart(atMs, number) + ",\"result\":";
  AppendJsonValue(out, result);
  return out + "}";
}

CallRecord::CallRecord(const char* name, std::vector<CallArg>&& args) { Start(name, std::move(args), std::nullopt); }

CallRecord::CallRecord(const char* name, std::vector<CallArg>&& args, CallValue result) {
  Start(name, std::move(args), std::move(result));
}

void CallRecord::Start(const char* name, std::vector<CallArg>&& args, std::optional<CallValue> result) {
  std::FILE* const trace = TraceFile();
  std::FILE* const record = RecordFile();
  recorder_ = CurrentRecorder();
  if (trace == nullptr && record == nullptr && recorder_ == nullptr) return;
  static std::uint64_t calls = 0;
  listening_ = true;
  number_ = calls++;
  call_.Name = name;
  call_.Args = std::move(args);
  call_.Result = std::move(result);
  const std::uint64_t now = Ticks();
  if (trace != nullptr) {
    // One line a call: its line breaks are written as "\n".
    std::string text = CallText(call_);
    for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos; i += 2) text.replace(i, 1, "\\n");
    WriteLine(trace, std::to_string(now) + " " + text);
  }
  if (record != nullptr) WriteLine(record, CallJson(now, number_, call_));
  if (recorder_ != nullptr) recorder_->Record(number_, call_);
}

void CallRecord::Finish(CallValue result) const {
  if (call_.Result) return;  // written with the call already
  if (std::FILE* const record = RecordFile()) WriteLine(record, ResultJson(Ticks(), number_, result));
  call_.Result = std::move(result);
  // The surface may have been replaced meanwhile: only the one that saw the
  // call's start gets its result.
  if (recorder_ != nullptr && recorder_ == CurrentRecorder()) recorder_->Record(number_, call_);
}

}  // namespace platform
