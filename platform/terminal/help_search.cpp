// Searching the help viewer's lines.
#include "platform/terminal/help_search.h"

#include <algorithm>
#include <cwctype>

namespace platform {

namespace {

std::wstring Folded(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
  return out;
}

}  // namespace

HelpMatch FindInLines(const std::vector<std::wstring>& lines, const std::wstring& query, int line, std::size_t column,
                      bool forward) {
  const int n = static_cast<int>(lines.size());
  if (query.empty() || n == 0) return {};
  const std::wstring wanted = Folded(query);
  line = std::clamp(line, 0, n - 1);
  // n + 1 steps: the starting line comes again last, for the part of it on
  // the other side of the starting place.
  for (int step = 0; step <= n; ++step) {
    const int at = forward ? line + step : line - step;
    const int i = (at % n + n) % n;
    const std::wstring text = Folded(lines[static_cast<std::size_t>(i)]);
    std::size_t found = std::wstring::npos;
    if (forward) {
      found = text.find(wanted, step == 0 ? column : 0);
    } else if (step > 0) {
      found = text.rfind(wanted);
    } else if (column > 0) {
      found = text.rfind(wanted, column - 1);
    }
    if (found != std::wstring::npos) return HelpMatch{true, at < 0 || at >= n, i, found};
  }
  return {};
}

}  // namespace platform
