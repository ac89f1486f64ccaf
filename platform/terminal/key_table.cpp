// The keys of the terminal surface, in one table.
#include "platform/terminal/key_table.h"

#include <iterator>

// Last: see there.
#include "platform/terminal/curses_wide.h"

namespace platform {

namespace {

// The places a row applies to, as bits.
constexpr unsigned Bit(KeyPlace p) { return 1u << static_cast<unsigned>(p); }
// Each place is one bit, so a single row can serve several places by or-ing them: Box |
// HelpMissing is 4 | 16 = 20, and a lookup for either place matches it.
constexpr unsigned Strip = Bit(KeyPlace::Strip);
constexpr unsigned Menu = Bit(KeyPlace::Menu);
constexpr unsigned Box = Bit(KeyPlace::Box);
constexpr unsigned Help = Bit(KeyPlace::Help);
constexpr unsigned HelpMissing = Bit(KeyPlace::HelpMissing);
constexpr unsigned HelpPrompt = Bit(KeyPlace::HelpPrompt);
// A place added to KeyPlace has to be added here too, or Ctrl-L finds no row there and no longer
// redraws.
constexpr unsigned Anywhere = Strip | Menu | Box | Help | HelpMissing | HelpPrompt;

// The Menu key's code, which the terminal's description does not fix.
constexpr int MenuKey = -2;
// These four come from ncurses as plain characters, not key codes, so their rows have Function
// false.
constexpr int Escape = 27;
constexpr int CtrlL = 12;
// Backspace may arrive as this character, as Delete or as KEY_BACKSPACE, depending on the
// terminal, hence three EraseCharacter rows.
constexpr int CtrlH = 8;
constexpr int Delete = 127;

// Function is part of the match because characters and key codes share one range of numbers: 259
// is KEY_UP as a key code but the letter U+0103 as a character.
struct KeyRow {
  unsigned Places;
  bool Function;
  int Key;
  KeyAction Action;
};

// Characters (Function false) and key codes (true).
constexpr KeyRow Keys[] = {
    {Anywhere, false, CtrlL, KeyAction::Redraw},

    {Strip, false, L'm', KeyAction::OpenMenu},
    {Strip, false, L'M', KeyAction::OpenMenu},
    {Strip, true, KEY_F(10), KeyAction::OpenMenu},
    {Strip, true, KEY_F(16), KeyAction::OpenMenu},
    {Strip, true, MenuKey, KeyAction::OpenMenu},

    {Menu, false, L'\n', KeyAction::Choose},
    {Menu, false, L'\r', KeyAction::Choose},
    {Menu, true, KEY_ENTER, KeyAction::Choose},
    {Menu, false, L' ', KeyAction::Choose},
    {Menu, false, Escape, KeyAction::Cancel},
    {Menu, false, L'm', KeyAction::Cancel},
    {Menu, false, L'M', KeyAction::Cancel},
    {Menu, true, KEY_F(10), KeyAction::Cancel},
    {Menu, true, KEY_F(16), KeyAction::Cancel},
    {Menu, true, MenuKey, KeyAction::Cancel},

    {Box | HelpMissing, false, L'\n', KeyAction::Close},
    {Box | HelpMissing, false, L'\r', KeyAction::Close},
    {Box | HelpMissing, true, KEY_ENTER, KeyAction::Close},
    {Box | HelpMissing, false, L' ', KeyAction::Close},
    {Box | HelpMissing, false, L'o', KeyAction::Close},
    {Box | HelpMissing, false, L'O', KeyAction::Close},
    {Box | Help | HelpMissing, false, Escape, KeyAction::Close},
    {Help | HelpMissing, false, L'q', KeyAction::Close},
    {Help | HelpMissing, false, L'Q', KeyAction::Close},

    {Help, false, L' ', KeyAction::PageDown},
    {Help, false, L'b', KeyAction::PageUp},
    {Menu | Box | Help, true, KEY_UP, KeyAction::LineUp},
    {Menu | Box | Help, true, KEY_DOWN, KeyAction::LineDown},
    {Menu | Box | Help, true, KEY_PPAGE, KeyAction::PageUp},
    {Menu | Box | Help, true, KEY_NPAGE, KeyAction::PageDown},
    {Menu | Help, true, KEY_HOME, KeyAction::First},
    {Menu | Help, true, KEY_END, KeyAction::Last},
    {Help, false, L'/', KeyAction::StartSearch},
    {Help, false, L'n', KeyAction::NextMatch},
    {Help, false, L'N', KeyAction::PreviousMatch},

    {HelpPrompt, false, L'\n', KeyAction::Search},
    {HelpPrompt, false, L'\r', KeyAction::Search},
    {HelpPrompt, true, KEY_ENTER, KeyAction::Search},
    {HelpPrompt, false, Escape, KeyAction::CancelSearch},
    {HelpPrompt, true, KEY_BACKSPACE, KeyAction::EraseCharacter},
    {HelpPrompt, false, Delete, KeyAction::EraseCharacter},
    {HelpPrompt, false, CtrlH, KeyAction::EraseCharacter},
};

// The first matching row wins, so no two rows should share a place, Function and Key. None has a
// meaning of its own at the search prompt: OnHelpPrompt takes such a character as typed text, so a
// printable character given a HelpPrompt row could no longer be typed.
KeyAction Find(unsigned place, bool function, int key) {
  for (const KeyRow& row : Keys)
    if ((row.Places & place) != 0 && row.Function == function && row.Key == key) return row.Action;
  return KeyAction::None;
}

}  // namespace

KeyAction ActionOfKey(KeyPlace place, int key, bool function, int menuKeyCode) {
  const unsigned bit = Bit(place);
  // The code is known only at run time, so it is translated to the MenuKey that the rows hold. The
  // test for > 0 keeps -1, no Menu key, from matching.
  if (function && menuKeyCode > 0 && key == menuKeyCode) {
    const KeyAction action = Find(bit, true, MenuKey);
    // Where the place has no MenuKey row, as in a box, the code is looked up below like any other
    // key.
    if (action != KeyAction::None) return action;
  }
  return Find(bit, function, key);
}

}  // namespace platform
