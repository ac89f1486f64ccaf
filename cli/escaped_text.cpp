#include "cli/escaped_text.h"

#include <langinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace selvara {

namespace {

void AppendHexByte(std::string* out, unsigned char byte) {
  char buffer[5];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
  *out += buffer;
}

// The length of the well-formed UTF-8 sequence at text[i] and its code
// point, or 0 where the bytes there are not one (the table of well-formed
// byte sequences of the Unicode Standard, chapter 3, table 3-7).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t* code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char b0 = byte(0);
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    n = 2;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    n = 3;
    if (b0 == 0xe0) low = 0xa0;   // no overlong forms
    if (b0 == 0xed) high = 0x9f;  // no surrogates
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    n = 4;
    if (b0 == 0xf0) low = 0x90;   // no overlong forms
    if (b0 == 0xf4) high = 0x8f;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xbf) return 0;
  std::uint32_t c = b0 & (n == 2 ? 0x1fu : n == 3 ? 0x0fu : 0x07u);
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (byte(k) & 0x3fu);
  *code = c;
  return n;
}

// Code points that print nothing but act: C1 controls, line and paragraph
// separators, and the marks that reorder bidirectional text.
bool IsActingCodePoint(std::uint32_t c) {
  return (c >= 0x80 && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string EscapeControls(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      switch (b) {
        case '\\': out += "\\\\"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case 0x1b: out += "\\e"; break;
        default:
          if (b < 0x20 || b == 0x7f)
            AppendHexByte(&out, b);
          else
            out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t n = utf8 ? DecodeUtf8(text, i, &code) : 0;
    if (n == 0) {
      AppendHexByte(&out, b);
      ++i;
    } else if (IsActingCodePoint(code)) {
      char buffer[12];  // room for any 32-bit value, though every acting code point has four digits
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(code));
      out += buffer;
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace selvara
