// libFuzzer harness for the escaping of the user's text in messages: what
// comes out holds no control character, DEL or invalid UTF-8 (with the
// UTF-8 rules, nor a C1 control or a bidirectional mark) and no byte above
// 0x7e (without them), and text without
// anything to escape comes out as it went in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/escaped_text.h"

namespace {

// The length of the well-formed UTF-8 sequence at s[i] and its code point,
// or 0 (an independent reading: decode, then refuse overlong forms,
// surrogates and values beyond U+10FFFF).
std::size_t Utf8At(std::string_view s, std::size_t i, std::uint32_t* code) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  std::uint32_t c = b & (0x7fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xc0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3fu);
  }
  static constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Least[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
  *code = c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = selvara::EscapeControls(text, true);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 || b == 0x7f) __builtin_trap();
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t n = Utf8At(utf8, i, &code);
    if (n == 0 || (code >= 0x80 && code <= 0x9f)) __builtin_trap();
    // No mark that reorders bidirectional text, no line separator.
    if (code == 0x061c || code == 0x200e || code == 0x200f || (code >= 0x2028 && code <= 0x202e) ||
        (code >= 0x2066 && code <= 0x2069))
      __builtin_trap();
    i += n;
  }
  const std::string single = selvara::EscapeControls(text, false);
  for (const char c : single) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7f) __builtin_trap();
  }
  bool plain = true;
  for (const char c : text) plain = plain && c >= 0x20 && c < 0x7f && c != '\\';
  if (plain && (utf8 != text || single != text)) __builtin_trap();
  return 0;
}
