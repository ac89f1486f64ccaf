// The help viewer on the desktop: the help file's text in a window of its
// own, with a find field.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace platform {

// A window titled "Selvara Help" showing `text` in a fixed-width font, with
// a Close button (Escape closes it too) and a find field below the text,
// hidden until Ctrl+F opens it. Typing in the field finds the words as they
// grow; Enter or F3 goes to the next match, Shift+Enter or Shift+F3 to the
// previous one, round the ends of the text; capitals and small letters match
// alike. The match is selected (and so drawn lit, even while the field has
// the keyboard) and, when it is off the screen, scrolled to the top of the
// view; the field turns red and says "Not found" when the words are nowhere
// in the text. Escape with the field open closes the field and gives the
// keyboard back to the text, the match still selected.
std::unique_ptr<QDialog> MakeHelpViewer(const QString& text);

}  // namespace platform
