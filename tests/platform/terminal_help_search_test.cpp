// The help viewer's search: where the next and the previous match lie, in
// either direction, round the ends, letters of either case.
#include <gtest/gtest.h>

#include <clocale>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/terminal/help_search.h"

namespace platform {
namespace {

const std::vector<std::wstring> Lines = {
    L"Alpha beta",         // 0: "alpha" at 0
    L"gamma ALPHA",        // 1: at 6
    L"",                   // 2
    L"delta alpha alpha",  // 3: at 6 and 12
};

struct Case {
  const char* What;
  std::wstring Query;
  int Line;
  std::size_t Column;
  bool Forward;
  HelpMatch Want;
};

TEST(HelpSearch, NextAndPreviousMatch) {
  const Case cases[] = {
      {"at the starting place itself", L"alpha", 0, 0, true, {true, false, 0, 0}},
      {"on a later line, case apart", L"alpha", 0, 1, true, {true, false, 1, 6}},
      {"later on the same line", L"alpha", 3, 7, true, {true, false, 3, 12}},
      {"past the end, from the top", L"alpha", 3, 13, true, {true, true, 0, 0}},
      {"the query's case does not matter", L"ALPHA", 1, 0, true, {true, false, 1, 6}},
      {"the only match, before the start on its line", L"gamma", 1, 1, true, {true, true, 1, 0}},
      {"backward: earlier on the same line", L"alpha", 3, 12, false, {true, false, 3, 6}},
      {"backward: on an earlier line", L"alpha", 3, 6, false, {true, false, 1, 6}},
      {"backward: before the start, from the bottom", L"alpha", 0, 0, false, {true, true, 3, 12}},
      {"backward: the match just before the place", L"alpha", 0, 1, false, {true, false, 0, 0}},
      {"backward: the only match, at the place itself", L"gamma", 1, 0, false, {true, true, 1, 0}},
      {"a line past the last is the last", L"alpha", 99, 0, true, {true, false, 3, 6}},
      {"a line before the first is the first", L"beta", -5, 0, true, {true, false, 0, 6}},
      {"a column past the line's end", L"alpha", 1, 50, true, {true, false, 3, 6}},
      {"a text across two lines is not found", L"beta gamma", 0, 0, true, {}},
      {"not in the text", L"omega", 2, 0, true, {}},
      {"backward, not in the text", L"omega", 2, 0, false, {}},
      {"an empty query", L"", 0, 0, true, {}},
  };
  for (const Case& c : cases) {
    const HelpMatch got = FindInLines(Lines, c.Query, c.Line, c.Column, c.Forward);
    EXPECT_EQ(got.Found, c.Want.Found) << c.What;
    // A miss is judged by Found alone, so the cases that expect none leave the rest of Want at its
    // defaults.
    if (!c.Want.Found) continue;
    EXPECT_EQ(got.Wrapped, c.Want.Wrapped) << c.What;
    EXPECT_EQ(got.Line, c.Want.Line) << c.What;
    EXPECT_EQ(got.Column, c.Want.Column) << c.What;
  }
}

TEST(HelpSearch, NoLines) {
  EXPECT_FALSE(FindInLines({}, L"alpha", 0, 0, true).Found);
  EXPECT_FALSE(FindInLines({}, L"alpha", 0, 0, false).Found);
}

// Letters beyond ASCII fold as the locale's character type says.
TEST(HelpSearch, CaseOfLettersBeyondAscii) {
  // Copied into a string because a later setlocale call may overwrite the text the pointer leads
  // to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  // A setlocale call that fails changes nothing, so skipping here leaves no locale to put back.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const HelpMatch got = FindInLines({L"Die Mondphase, \u00c4nderung", L"\u00e4nderung"}, L"\u00e4NDERUNG", 0, 0, true);
  std::setlocale(LC_CTYPE, before.c_str());
  EXPECT_TRUE(got.Found);
  EXPECT_EQ(got.Line, 0);
  EXPECT_EQ(got.Column, 15u);
}

}  // namespace
}  // namespace platform
