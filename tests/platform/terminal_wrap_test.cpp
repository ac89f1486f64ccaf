// How the terminal surface breaks the text of its boxes and help viewer into
// lines: where it breaks, and that the work stays linear in the text's length
// (a place name of a megabyte once took most of a minute to show).
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cwchar>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/text_width.h"

namespace platform {
namespace {

using Lines = std::vector<std::wstring>;

// Widths come from the locale: a UTF-8 one for the wide and combining
// characters below.
class TerminalWrap : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, before_.c_str()); }

 private:
  std::string before_;
};

TEST_F(TerminalWrap, BreaksAtTheLastBlankThatFits) {
  struct Case {
    const wchar_t* Text;
    int Columns;
    Lines Want;
  };
  const Case cases[] = {
      {L"", 10, {L""}},
      {L"short", 10, {L"short"}},
      {L"hello world", 11, {L"hello world"}},
      {L"hello world", 5, {L"hello", L"world"}},
      // The blank just past the columns is a break too, and is dropped.
      {L"one two three", 7, {L"one two", L"three"}},
      {L"ab cd", 3, {L"ab", L"cd"}},
      // No blank: hard cuts at the columns.
      {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
      // A blank as the first character is no place to break.
      {L" abcdef", 3, {L" ab", L"cde", L"f"}},
      {L"a  b", 1, {L"a", L" ", L"b"}},
      // Line breaks are kept, each line wrapped on its own.
      {L"a\nb c", 1, {L"a", L"b", L"c"}},
      {L"first\n\nthird", 10, {L"first", L"", L"third"}},
      {L"end\n", 10, {L"end", L""}},
      // Wide characters take two columns; one wider than the columns still
      // gets a line of its own.
      {L"\u6f22\u5b57\u6f22\u5b57", 5, {L"\u6f22\u5b57", L"\u6f22\u5b57"}},
      {L"\u6f22a", 1, {L"\u6f22", L"a"}},
      // A combining accent takes no column and stays with its letter.
      {L"e\u0301e\u0301", 1, {L"e\u0301", L"e\u0301"}},
      // Fewer than one column counts as one.
      {L"ab", 0, {L"a", L"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "columns " << c.Columns << ", text #" << (&c - cases));
    EXPECT_EQ(platform::WrapText(c.Text, c.Columns), c.Want);
  }
}

// The straightforward form of the same rule, measuring the whole rest of a
// line again for every piece: quadratic, but plainly right.
Lines Reference(const std::wstring& text, int columns) {
  columns = std::max(columns, 1);
  auto width = [](const std::wstring& s) {
    int w = 0;
    for (wchar_t c : s) w += std::max(0, wcwidth(wcwidth(c) < 0 ? L'?' : c));
    return w;
  };
  Lines lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L'\n', start);
    std::wstring rest = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    while (width(rest) > columns) {
      std::size_t fit = 0;
      while (fit < rest.size() && width(rest.substr(0, fit + 1)) <= columns) ++fit;
      const std::size_t cut = std::max<std::size_t>(fit, 1);
      const std::size_t blank = rest.find_last_of(L' ', cut);
      if (blank != std::wstring::npos && blank > 0) {
        lines.push_back(rest.substr(0, blank));
        rest.erase(0, blank + 1);
      } else {
        lines.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
      }
    }
    lines.push_back(rest);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return lines;
}

TEST_F(TerminalWrap, AgreesWithTheStraightforwardRuleOnRandomTexts) {
  const wchar_t alphabet[] = {L'a', L'b', L' ', L' ', L'\n', L'\u6f22', L'\u0301', L'x'};
  std::mt19937 random(20041221);
  for (int round = 0; round < 2000; ++round) {
    std::wstring text;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % std::size(alphabet)]);
    const int columns = static_cast<int>(random() % 8);
    ASSERT_EQ(platform::WrapText(text, columns), Reference(text, columns))
        << "round " << round << ", columns " << columns;
  }
}

// Every character is looked at a bounded number of times, whatever the
// shape of the text: words, one long word, blanks only, wide characters,
// a blank followed by a long run of combining accents.
TEST_F(TerminalWrap, WorkIsLinearInTheText) {
  constexpr std::size_t Size = 1 << 20;
  auto repeat = [](const std::wstring& unit) {
    std::wstring text;
    while (text.size() < Size) text += unit;
    return text;
  };
  struct Case {
    const char* Name;
    std::wstring Text;
  };
  const Case cases[] = {
      {"words", repeat(L"abcdefghi ")},
      {"one word", repeat(L"x")},
      {"blanks", repeat(L" ")},
      {"wide characters", repeat(L"\u6f22")},
      {"accents after a blank", L"a " + repeat(L"\u0301") + L"bcdefgh"},
      {"long lines", repeat(L"abc def ghi jkl mno pqr stu vwx yz " + std::wstring(200, L'q') + L"\n")},
  };
  for (const Case& c : cases) {
    for (int columns : {1, 7, 72}) {
      std::size_t work = 0;
      const Lines lines = platform::WrapText(c.Text, columns, &work);
      EXPECT_LE(work, 4 * c.Text.size() + 4 * lines.size()) << c.Name << ", columns " << columns;
      EXPECT_FALSE(lines.empty());
    }
  }
}

}  // namespace
}  // namespace platform
