// Widths and wrapping of the terminal's texts.
#include "platform/terminal/text_width.h"

#include <algorithm>
#include <cwchar>

namespace platform {

std::wstring Widen(const std::string& text) {
  std::wstring out;
  std::mbstate_t state{};
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, p, left, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      out.push_back(L'?');
      state = std::mbstate_t{};
      ++p;
      --left;
      continue;
    }
    if (n == 0) {  // an embedded zero byte
      wc = L' ';
      n = 1;
    }
    out.push_back(wc);
    p += n;
    left -= n;
  }
  return out;
}

wchar_t Printable(wchar_t c) { return wcwidth(c) < 0 ? L'?' : c; }

int ColumnsOf(wchar_t c) { return std::max(0, wcwidth(Printable(c))); }

int ColumnsOf(const std::wstring& text) {
  int width = 0;
  for (wchar_t c : text) width += ColumnsOf(c);
  return width;
}

std::wstring ExpandTabs(const std::wstring& text) {
  std::wstring out;
  int column = 0;
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    if (c == L'\n') {
      out.push_back(c);
      column = 0;
    } else if (c == L'\t') {
      do {
        out.push_back(L' ');
        ++column;
      } while (column % 8 != 0);
    } else {
      out.push_back(c);
      column += ColumnsOf(c);
    }
  }
  return out;
}

std::vector<std::wstring> WrapText(const std::wstring& text, int columns, std::size_t* work) {
  columns = std::max(columns, 1);
  std::size_t looked = 0;
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t newline = text.find(L'\n', start);
    const std::size_t end = newline == std::wstring::npos ? text.size() : newline;
    // Each piece starts where the last one ended; nothing before it is
    // looked at again but the characters after its cut blank.
    std::size_t from = start;
    for (;;) {
      int used = 0;
      std::size_t fit = from;  // the end of the longest piece that fits
      while (fit < end) {
        ++looked;
        const int w = ColumnsOf(text[fit]);
        if (used + w > columns) break;
        used += w;
        ++fit;
      }
      if (fit == end) {
        lines.push_back(text.substr(from, end - from));
        break;
      }
      // One character at least, even one wider than the columns; broken at
      // the last blank up to and including the cut, if it is not the first
      // character, and that blank dropped.
      const std::size_t cut = std::max(fit, from + 1);
      std::size_t blank = cut;
      while (blank > from && (blank >= end || text[blank] != L' ')) {
        ++looked;
        --blank;
      }
      if (blank > from) {
        lines.push_back(text.substr(from, blank - from));
        from = blank + 1;
      } else {
        lines.push_back(text.substr(from, cut - from));
        from = cut;
      }
    }
    if (newline == std::wstring::npos) break;
    start = newline + 1;
  }
  if (work != nullptr) *work = looked;
  return lines;
}

}  // namespace platform
