// libFuzzer harness for the --at reader: any bytes are read without a
// crash, a refusal always says why, and every instant read is written back
// as a text that reads again to the very same instant.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/iso8601.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  selvara::DateTime instant = 0;
  std::string why;
  if (!selvara::ParseIsoInstant(text, &instant, &why)) {
    if (why.empty()) __builtin_trap();
    return 0;
  }
  const std::string written = selvara::FormatIsoInstant(instant);
  if (written.size() != 24 || written.back() != 'Z') __builtin_trap();
  const int year = std::stoi(written.substr(0, 4));
  if (year < 1583 || year > 9998) __builtin_trap();
  selvara::DateTime again = 0;
  if (!selvara::ParseIsoInstant(written, &again, &why) || again != instant) __builtin_trap();
  return 0;
}
