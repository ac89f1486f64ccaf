// The Exec line's quoting of the place's words, and what it refuses.
#include "cli/desktop_entry.h"

#include <gtest/gtest.h>

namespace selvara {
namespace {

// Each word in double quotes; " ` $ \ escaped by a backslash and % doubled
// for the Exec line, then every backslash doubled for the string value.
TEST(ExecArgument, QuotedByTheDesktopEntryRules) {
  const struct {
    const char* word;
    const char* file;
  } cases[] = {
      {"Home", R"("Home")"},
      {"", R"("")"},
      {"Old Harbour", R"("Old Harbour")"},
      {"-10.75", R"("-10.75")"},
      {"a\"b", R"("a\\"b")"},
      {"a`b", R"("a\\`b")"},
      {"$HOME", R"("\\$HOME")"},
      {"C:\\dir", R"("C:\\\\dir")"},
      {"100%", R"("100%%")"},
      {"%f", R"("%%f")"},
      {"it's;a|b&c", R"("it's;a|b&c")"},
      {"\xC3\x9Cmlaut \xE6\x9D\xB1", "\"\xC3\x9Cmlaut \xE6\x9D\xB1\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedExecArgument(c.word), c.file) << c.word;
    EXPECT_EQ(ExecArgumentProblem(c.word), "") << c.word;
  }
}

TEST(ExecArgument, RefusesWhatTheLineCannotCarry) {
  const struct {
    std::string word;
    const char* problem;
  } cases[] = {
      {"a\nb", "a line break"},
      {"a\rb", "a line break"},
      {"a\tb", "a control character (U+0009)"},
      {"\x1b[2J", "a control character (U+001B)"},
      {"del\x7f", "a control character (U+007F)"},
      {"nel\xC2\x85", "a control character (U+0085)"},
      {"caf\xE9", "text that is not UTF-8"},           // Latin-1
      {"\xC0\xAF", "text that is not UTF-8"},          // overlong
      {"\xED\xA0\x80", "text that is not UTF-8"},      // surrogate
      {"\xF4\x90\x80\x80", "text that is not UTF-8"},  // beyond U+10FFFF
      {"\xE6\x9D", "text that is not UTF-8"},          // cut short
      {std::string("a\0b", 3), "a control character (U+0000)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExecArgumentProblem(c.word), c.problem) << c.word;
}

TEST(AutostartEntry, ExecLineAndName) {
  const std::string text = AutostartEntryText("selvara", {"Home", "59.91", "-10.75"}, "Home 59.91N 10.75E");
  EXPECT_NE(text.find("\nExec=selvara \"Home\" \"59.91\" \"-10.75\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nTryExec=selvara\n"), std::string::npos);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_STREQ(AutostartFileName, "org.selvara.Selvara.desktop");
}

}  // namespace
}  // namespace selvara
