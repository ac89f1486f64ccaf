// Searching the help viewer's lines for a text, as its '/', 'n' and 'N'
// keys do: letters compared without regard to case (as the locale's
// towlower folds them), each line on its own, round the ends of the text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct HelpMatch {
  bool Found = false;
  bool Wrapped = false;    // found only past the end (forward) or the start (backward)
  int Line = -1;           // index into the lines
  std::size_t Column = 0;  // index of its first character in the line
};

// Forward: the first occurrence of `query` that starts at or after
// character `column` of line `line`, going on from the first line after the
// last one. Backward: the last occurrence that starts before that place,
// going on from the last line before the first one. A line index outside
// the lines is taken as the nearest one. Not found for an empty query or no
// lines.
HelpMatch FindInLines(const std::vector<std::wstring>& lines, const std::wstring& query, int line, std::size_t column,
                      bool forward);

}  // namespace platform
