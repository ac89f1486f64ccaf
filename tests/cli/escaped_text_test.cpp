// The escaping of the user's text in messages, byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "cli/escaped_text.h"

namespace selvara {
namespace {

TEST(EscapeControls, ControlsAndInvalidBytesBecomeVisible) {
  const struct {
    std::string Text;
    std::string Utf8, SingleByte;  // as escaped in a UTF-8 and in another locale
  } cases[] = {
      {"plain text 1.25", "plain text 1.25", "plain text 1.25"},
      {"\x1b[2J\x1b]0;t\x07", "\\e[2J\\e]0;t\\a", "\\e[2J\\e]0;t\\a"},
      {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"\b\t\n\v\f\r\x01\x1f\x7f", "\\b\\t\\n\\v\\f\\r\\x01\\x1f\\x7f", "\\b\\t\\n\\v\\f\\r\\x01\\x1f\\x7f"},
      {"back\\slash", "back\\\\slash", "back\\\\slash"},
      // Printable UTF-8 of two, three and four bytes stays in a UTF-8 locale.
      {"Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x8c\x95", "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x8c\x95",
       "Z\\xc3\\xbcrich \\xe2\\x82\\xac \\xf0\\x9f\\x8c\\x95"},
      // C1 controls: CSI (U+009B) and the last one, U+009F; U+00A0 prints.
      {"\xc2\x9b"
       "2J\xc2\x9f\xc2\xa0",
       "\\u009b2J\\u009f\xc2\xa0", "\\xc2\\x9b2J\\xc2\\x9f\\xc2\\xa0"},
      // A lone C1 byte, as an 8-bit terminal would read it.
      {"\x9b"
       "2J",
       "\\x9b2J", "\\x9b2J"},
      // Bidirectional overrides and isolates, the line separator.
      {"\xe2\x80\xae"
       "ab\xe2\x81\xa6\xe2\x80\xa8",
       "\\u202eab\\u2066\\u2028",
       "\\xe2\\x80\\xae"
       "ab\\xe2\\x81\\xa6\\xe2\\x80\\xa8"},
      // Not UTF-8: overlong forms, a surrogate, beyond U+10FFFF, cut short,
      // a stray continuation byte.
      {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80\xf5", "\\xf4\\x90\\x80\\x80\\xf5", "\\xf4\\x90\\x80\\x80\\xf5"},
      {"\xe2\x82", "\\xe2\\x82", "\\xe2\\x82"},
      {"\xe2\x82z", "\\xe2\\x82z", "\\xe2\\x82z"},
      {"\x80x", "\\x80x", "\\x80x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.Text, true), c.Utf8) << c.Utf8;
    EXPECT_EQ(EscapeControls(c.Text, false), c.SingleByte) << c.SingleByte;
  }
}

}  // namespace
}  // namespace selvara
