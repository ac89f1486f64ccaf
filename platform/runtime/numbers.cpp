/*
 * Turns numbers into text and back by way of a neutral form, so that the user's separator is
 * handled here and not by the C library. FloatToStr takes bare digits and an exponent from
 * snprintf and lays them out itself. TryStrToFloat checks the text while rebuilding it with a
 * point, then converts it under a fixed C locale.
 */
#include "platform/runtime/numbers.h"

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/datetime.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale, for converting a text already checked and brought into the
// C form, whatever the user's locale says.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

std::string FloatToStr(long double value) {
  // Catches negative zero as well, which therefore shows no sign.
  if (value == 0) return "0";
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  const char separator = CurrentRegionalSettings().DecimalSeparator;
  // 15 significant digits and the decimal exponent after rounding.
  char buffer[64];
  // One digit before the separator and 14 after it make 15. The loop below keeps digits only,
  // because snprintf writes the separator of the current locale.
  std::snprintf(buffer, sizeof buffer, "%.14Le", fabsl(value));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (IsDigit(*p)) digits += *p;
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = value < 0 ? "-" : "";
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      text += '0';
      text += separator;
      // For 0.00015 the exponent is -4 and the digits are "15", so three zeros go between.
      text.append(static_cast<std::size_t>(-exponent - 1), '0');
      text += digits;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      // 1200 leaves the digits "12" with four whole places, so two zeros are put back.
      if (digits.size() <= whole) {
        text += digits;
        text.append(whole - digits.size(), '0');
      } else {
        text += digits.substr(0, whole);
        text += separator;
        text += digits.substr(whole);
      }
    }
  } else {
    text += digits[0];
    if (digits.size() > 1) {
      text += separator;
      text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(exponent);
  }
  return text;
}

bool TryStrToFloat(const std::string& text, long double* value) {
  const char separator = CurrentRegionalSettings().DecimalSeparator;
  std::size_t i = 0, n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  while (n > i && IsBlank(text[n - 1])) --n;
  std::string c;  // the number in the C form
  if (i < n && (text[i] == '+' || text[i] == '-')) c += text[i++];
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) {
    c += text[i++];
    ++digits;
  }
  if (i < n && text[i] == separator) {
    c += '.';
    ++i;
    while (i < n && IsDigit(text[i])) {
      c += text[i++];
      ++digits;
    }
  }
  // "5." and ".5" pass where the point is the separator; a sign or separator alone does not.
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) c += text[i++];
    std::size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) {
      c += text[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return false;
  }
  if (i != n) return false;
  const long double v = strtold_l(c.c_str(), nullptr, CLocale());
  // Overflow comes back as infinity and is refused, with *value left untouched as in every
  // failure.
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}

long double StrToFloat(const std::string& text) {
  long double v = 0;
  if (!TryStrToFloat(text, &v)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

}  // namespace platform
