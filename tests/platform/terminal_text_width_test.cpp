// Texts on the terminal: display columns of narrow, wide, combining and
// unprintable characters; the program's multibyte strings made wide; tabs.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/terminal/text_width.h"

namespace platform {
namespace {

// Widths come from the locale: a UTF-8 one for the characters below.
class TerminalText : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, before_.c_str()); }

 private:
  std::string before_;
};

TEST_F(TerminalText, ColumnsOfEachKindOfCharacter) {
  struct Case {
    const char* Name;
    std::wstring Text;
    int Columns;
    std::wstring Shown;  // each character as drawn
  };
  const Case cases[] = {
      {"narrow", L"Moon", 4, L"Moon"},
      {"Latin with its accent precomposed", L"\u00e9t\u00e9", 3, L"\u00e9t\u00e9"},
      {"CJK ideographs: two each", L"\u6f22\u5b57", 4, L"\u6f22\u5b57"},
      {"full-width letters", L"\uff21\uff22", 4, L"\uff21\uff22"},
      {"combining acute accents take none", L"e\u0301e\u0301", 2, L"e\u0301e\u0301"},
      {"a zero-width joiner takes none", L"a\u200db", 2, L"a\u200db"},
      {"controls cannot be drawn: each a '?'", L"a\u0007b\u001b", 4, L"a?b?"},
      {"nor a lone surrogate or a non-character", L"\xd800\xfffe", 2, L"??"},
      {"empty", L"", 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ColumnsOf(c.Text), c.Columns);
    std::wstring shown;
    for (wchar_t ch : c.Text) shown.push_back(Printable(ch));
    EXPECT_EQ(shown, c.Shown);
  }
}

TEST_F(TerminalText, WidenReadsTheLocalesEncoding) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::wstring Want;
  };
  const Case cases[] = {
      {"ASCII", "New moon", L"New moon"},
      {"two, three and four bytes", "\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x8c\x95", L"\u00e9 \u6f22 \U0001F315"},
      // Each byte that starts no character is one '?', and reading goes on
      // with the next byte.
      {"a stray continuation byte", "a\x80z", L"a?z"},
      {"a lead byte cut short", "a\xe6\xbcz", L"a??z"},
      {"cut short at the end", "ab\xc3", L"ab?"},
      {"an over-long form", "\xc0\xaf", L"??"},
      {"an embedded zero byte: a blank", std::string("a\0b", 3), L"a b"},
      {"empty", "", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Widen(c.Bytes), c.Want) << c.Name;
}

TEST_F(TerminalText, TabsToEveryEighthColumnCarriageReturnsDropped) {
  struct Case {
    std::wstring Text;
    std::wstring Want;
  };
  const Case cases[] = {
      {L"\tx", L"        x"},
      {L"abc\tx", L"abc     x"},
      {L"abcdefgh\tx", L"abcdefgh        x"},
      // Columns, not characters: a wide character takes two, an accent none.
      {L"\u6f22\tx", L"\u6f22      x"},
      {L"e\u0301\tx", L"e\u0301       x"},
      // Each line starts at column 0 again.
      {L"ab\n\tx", L"ab\n        x"},
      {L"line\r\nnext\r", L"line\nnext"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTabs(c.Text), c.Want);
}

}  // namespace
}  // namespace platform
