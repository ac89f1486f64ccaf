// libFuzzer harness for the place on the command line and its numbers: the
// input is the argument list, split at NUL bytes. A list is read or refused
// with the conversion's error, never anything else; a number read is finite
// and its caption text reads back to a number that prints the same. The
// locale (and so the decimal separator) is SELVARA_FUZZ_LOCALE, C.UTF-8 by
// default.
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "report/core/place.h"

namespace {

// The number written as the caption writes it reads back, and reads back
// to a value written the same.
void CheckWrittenNumberReads(long double value) {
  if (!std::isfinite(value)) __builtin_trap();
  const std::string written = platform::FloatToStr(fabsl(value));
  long double again = 0;
  if (!platform::TryStrToFloat(written, &again)) __builtin_trap();
  if (platform::FloatToStr(again) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* locale = std::getenv("SELVARA_FUZZ_LOCALE");
  if (std::setlocale(LC_ALL, locale != nullptr ? locale : "C.UTF-8") == nullptr) std::abort();
  platform::LoadRegionalSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\0')
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  for (const std::string& a : arguments) {
    long double value = 0;
    const bool read = platform::TryStrToFloat(a, &value);
    try {
      const long double thrown = platform::StrToFloat(a);
      if (!read || thrown != value) __builtin_trap();
      CheckWrittenNumberReads(value);
    } catch (const platform::EConvertError& e) {
      if (read) __builtin_trap();
      if (std::string(e.what()) != "'" + a + "' is not a valid floating point value") __builtin_trap();
    }
  }
  try {
    const selvara::LocationRecord place = selvara::PlaceFromArguments(arguments);
    (void)selvara::PlaceCaption(place.Name, place.Latitude, place.Longitude);
  } catch (const platform::EConvertError&) {
    if (arguments.size() < 3) __builtin_trap();
  }
  return 0;
}
