// Texts on the terminal: the program's strings are in the locale's multibyte
// encoding; the screen works in wide characters and display columns, as the
// locale's character widths give them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The text in wide characters: a byte that starts no character of the
// locale's encoding becomes '?', an embedded zero byte a blank.
std::wstring Widen(const std::string& text);

// A character as it is drawn: what the terminal cannot show becomes '?'.
wchar_t Printable(wchar_t c);

// Display columns: two for a wide character, none for a combining one.
int ColumnsOf(wchar_t c);
int ColumnsOf(const std::wstring& text);

// Tabs to the next multiple of eight columns; a carriage return dropped.
std::wstring ExpandTabs(const std::wstring& text);

// How boxes and the help viewer break their text: each line ('\n') in
// pieces of at most `columns` display columns (one character at least), at
// the last blank that fits where there is one, the blank dropped. Takes time
// in proportion to the text; `work`, when given, receives the number of
// characters looked at, which stays within a small multiple of its length.
std::vector<std::wstring> WrapText(const std::wstring& text, int columns, std::size_t* work = nullptr);

}  // namespace platform
