// The terminal surface's keys: what each does on the strip and in each kind
// of overlay, as its users are told (the strip's hint line, the help
// viewer's bottom line), and at the help viewer's search prompt.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "platform/terminal/key_table.h"
// Last: it includes curses.h.
#include "platform/terminal/curses_wide.h"

namespace platform {
namespace {

using A = KeyAction;
using P = KeyPlace;

constexpr int MenuKeyCode = KEY_MAX + 300;  // as ncurses might give the Menu key
constexpr int Escape = 27;

struct Key {
  const char* Name;
  int Code;
  bool Function;
};

TEST(KeyTable, EachKeyAtEachPlace) {
  const Key keys[] = {
      {"m", L'm', false},
      {"M", L'M', false},
      {"F10", KEY_F(10), true},
      {"F16", KEY_F(16), true},
      {"Menu", MenuKeyCode, true},
      {"Enter", L'\r', false},
      {"Ctrl-J", L'\n', false},
      {"keypad Enter", KEY_ENTER, true},
      {"Space", L' ', false},
      {"Escape", Escape, false},
      {"o", L'o', false},
      {"O", L'O', false},
      {"q", L'q', false},
      {"Q", L'Q', false},
      {"b", L'b', false},
      {"Up", KEY_UP, true},
      {"Down", KEY_DOWN, true},
      {"PgUp", KEY_PPAGE, true},
      {"PgDn", KEY_NPAGE, true},
      {"Home", KEY_HOME, true},
      {"End", KEY_END, true},
      {"Ctrl-L", 12, false},
      {"x", L'x', false},
      {"F1", KEY_F(1), true},
      {"Left", KEY_LEFT, true},
      {"/", L'/', false},
      {"n", L'n', false},
      {"N", L'N', false},
      {"Backspace", KEY_BACKSPACE, true},
      {"Delete", 127, false},
      {"Ctrl-H", 8, false},
  };
  // Rows in the order of `keys`; columns: strip, menu, box, help viewer,
  // help file not found, the help viewer's search prompt (where a character
  // the table does not name is typed).
  const A want[][6] = {
      /* m */ {A::OpenMenu, A::Cancel, A::None, A::None, A::None, A::None},
      /* M */ {A::OpenMenu, A::Cancel, A::None, A::None, A::None, A::None},
      /* F10 */ {A::OpenMenu, A::Cancel, A::None, A::None, A::None, A::None},
      /* F16 */ {A::OpenMenu, A::Cancel, A::None, A::None, A::None, A::None},
      /* Menu */ {A::OpenMenu, A::Cancel, A::None, A::None, A::None, A::None},
      /* Enter */ {A::None, A::Choose, A::Close, A::None, A::Close, A::Search},
      /* Ctrl-J */ {A::None, A::Choose, A::Close, A::None, A::Close, A::Search},
      /* keypad Enter */ {A::None, A::Choose, A::Close, A::None, A::Close, A::Search},
      /* Space */ {A::None, A::Choose, A::Close, A::PageDown, A::Close, A::None},
      /* Escape */ {A::None, A::Cancel, A::Close, A::Close, A::Close, A::CancelSearch},
      /* o */ {A::None, A::None, A::Close, A::None, A::Close, A::None},
      /* O */ {A::None, A::None, A::Close, A::None, A::Close, A::None},
      /* q */ {A::None, A::None, A::None, A::Close, A::Close, A::None},
      /* Q */ {A::None, A::None, A::None, A::Close, A::Close, A::None},
      /* b */ {A::None, A::None, A::None, A::PageUp, A::None, A::None},
      /* Up */ {A::None, A::LineUp, A::LineUp, A::LineUp, A::None, A::None},
      /* Down */ {A::None, A::LineDown, A::LineDown, A::LineDown, A::None, A::None},
      /* PgUp */ {A::None, A::PageUp, A::PageUp, A::PageUp, A::None, A::None},
      /* PgDn */ {A::None, A::PageDown, A::PageDown, A::PageDown, A::None, A::None},
      /* Home */ {A::None, A::First, A::None, A::First, A::None, A::None},
      /* End */ {A::None, A::Last, A::None, A::Last, A::None, A::None},
      /* Ctrl-L */ {A::Redraw, A::Redraw, A::Redraw, A::Redraw, A::Redraw, A::Redraw},
      /* x */ {A::None, A::None, A::None, A::None, A::None, A::None},
      /* F1 */ {A::None, A::None, A::None, A::None, A::None, A::None},
      /* Left */ {A::None, A::None, A::None, A::None, A::None, A::None},
      /* / */ {A::None, A::None, A::None, A::StartSearch, A::None, A::None},
      /* n */ {A::None, A::None, A::None, A::NextMatch, A::None, A::None},
      /* N */ {A::None, A::None, A::None, A::PreviousMatch, A::None, A::None},
      /* Backspace */ {A::None, A::None, A::None, A::None, A::None, A::EraseCharacter},
      /* Delete */ {A::None, A::None, A::None, A::None, A::None, A::EraseCharacter},
      /* Ctrl-H */ {A::None, A::None, A::None, A::None, A::None, A::EraseCharacter},
  };
  static_assert(std::size(want) == 31);
  ASSERT_EQ(std::size(keys), std::size(want));
  const P places[] = {P::Strip, P::Menu, P::Box, P::Help, P::HelpMissing, P::HelpPrompt};
  const char* const placeNames[] = {"strip", "menu", "box", "help", "help not found", "search prompt"};
  for (std::size_t k = 0; k < std::size(keys); ++k) {
    for (std::size_t p = 0; p < std::size(places); ++p) {
      EXPECT_EQ(ActionOfKey(places[p], keys[k].Code, keys[k].Function, MenuKeyCode), want[k][p])
          << keys[k].Name << " on the " << placeNames[p];
    }
  }
}

// A character and a key code of the same number are different keys: 'm' is
// 109, and so is no key code; Ctrl-L is 12 as a character only.
TEST(KeyTable, CharactersAndKeyCodesApart) {
  EXPECT_EQ(ActionOfKey(P::Strip, L'm', true, MenuKeyCode), A::None);
  EXPECT_EQ(ActionOfKey(P::Strip, KEY_F(10), false, MenuKeyCode), A::None);
  EXPECT_EQ(ActionOfKey(P::Menu, 12, true, MenuKeyCode), A::None);
  EXPECT_EQ(ActionOfKey(P::Menu, KEY_UP, false, MenuKeyCode), A::None);
}

// Without a Menu key (-1) no code stands for it; F10 still opens the menu.
TEST(KeyTable, WithoutAMenuKey) {
  EXPECT_EQ(ActionOfKey(P::Strip, MenuKeyCode, true, -1), A::None);
  EXPECT_EQ(ActionOfKey(P::Strip, -1, true, -1), A::None);
  EXPECT_EQ(ActionOfKey(P::Strip, KEY_F(10), true, -1), A::OpenMenu);
  EXPECT_EQ(ActionOfKey(P::Menu, MenuKeyCode, true, -1), A::None);
}

}  // namespace
}  // namespace platform
