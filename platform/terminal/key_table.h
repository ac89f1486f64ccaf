// The keys of the terminal surface, in one table: what each does on the
// strip and in each kind of overlay.
//
// On the strip: 'm', F10 or the Menu key opens the first icon's menu (as a
// right-button press on it). In a menu: Up, Down, Home, End, PgUp, PgDn move,
// Enter or Space chooses, Escape, 'm', F10 or the Menu key cancels. In a box:
// Enter, Space, Escape or 'o' is OK; Up, Down, PgUp, PgDn scroll. In the help
// viewer: Up, Down, PgUp, PgDn, Home, End, Space and 'b' scroll, '/' opens
// the search prompt, 'n' and 'N' go to the next and the previous match, 'q'
// or Escape closes; where the file was not found, Enter, Space and 'o' close
// it too. At the search prompt: Enter searches, Escape cancels, Backspace
// takes back a character (the characters typed are the prompt's own, not the
// table's). Everywhere: Ctrl-L draws the screen anew.
#pragma once

#include <cstdint>

namespace platform {

// Where a key goes: the strip (no overlay open) or the overlay on top; the
// help viewer of a file not found shows a box; HelpPrompt is the help
// viewer's search prompt while it is open.
enum class KeyPlace : std::uint8_t { Strip, Menu, Box, Help, HelpMissing, HelpPrompt };

enum class KeyAction : std::uint8_t {
  None,
  Redraw,    // the whole screen drawn anew
  OpenMenu,  // the first icon's menu
  Choose,    // the lit menu entry
  Cancel,    // the menu
  Close,     // the box or the help viewer, as OK
  LineUp,
  LineDown,
  PageUp,
  PageDown,
  First,
  Last,
  StartSearch,     // the help viewer's search prompt
  NextMatch,       // the last search again, forward
  PreviousMatch,   // the last search again, backward
  Search,          // the prompt's text, forward from the page shown
  CancelSearch,    // the prompt closed, nothing searched
  EraseCharacter,  // the prompt's last character taken back
};

// What `key` does at `place`: `key` as ncurses reads it, `function` when it is
// a key code (KEY_...) rather than a character; `menuKeyCode` is the code the
// Menu key was given, -1 for none.
KeyAction ActionOfKey(KeyPlace place, int key, bool function, int menuKeyCode);

}  // namespace platform
