// The user's text as it may be echoed in a message on a terminal: every
// control character and escape sequence written out, so that no argument
// can move the cursor, clear the screen or retitle the window.
#pragma once

#include <string>
#include <string_view>

namespace selvara {

// text with each byte that a terminal could act on replaced by a visible
// escape: \a \b \t \n \v \f \r and \e (escape) by name, the other C0
// controls and DEL as \xHH, a backslash doubled. With utf8, printable
// UTF-8 stays as it is; the C1 controls (U+0080..U+009F), the line and
// paragraph separators and the bidirectional formatting marks become \uHHHH
// and every byte of an invalid sequence (overlong, surrogate, beyond
// U+10FFFF, cut short) becomes \xHH. Without utf8, every byte from 0x80 up
// becomes \xHH, since a single-byte terminal reads 0x80..0x9F as C1
// controls.
std::string EscapeControls(std::string_view text, bool utf8);

// Whether the C library's current character type (LC_CTYPE) is UTF-8.
bool LocaleIsUtf8();

}  // namespace selvara
