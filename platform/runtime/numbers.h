// The run-time's number texts: number to text in the general form with 15
// significant digits and text to number, both with the decimal separator of
// the user's locale (LC_NUMERIC, read with the other regional settings).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// A text that is not a number.
struct EConvertError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// General form, 15 significant digits: trailing zeros and a trailing
// decimal separator dropped; plain notation for magnitudes from 0.0001 up to
// (not including) 1e15, otherwise mantissa, "E" and exponent ("1E15",
// "1.5E-5"); zero as "0".
std::string FloatToStr(long double value);

// Optional leading and trailing blanks, an optional sign, decimal digits with
// the user's decimal separator and an optional exponent (E or e, an optional
// sign, digits). Anything else (a letter after the number, "nan", "inf",
// hexadecimal, a value beyond the extended range) fails.
bool TryStrToFloat(const std::string& text, long double* value);

// As TryStrToFloat; a failure raises EConvertError with the message
// "'<text>' is not a valid floating point value".
long double StrToFloat(const std::string& text);

// Plain decimal, no leading zeros.
std::string IntToStr(std::int64_t value);

}  // namespace platform
