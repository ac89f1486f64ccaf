// Drawing the terminal surface: the notification strip, menus, boxes and the
// help viewer, laid out on the screen's current size.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/terminal/palette.h"
#include "platform/terminal/text_width.h"
// Last: it includes curses.h.
#include "platform/terminal/screen.h"

namespace platform {

// A negative colour means the default one. Pair 0 is what curses draws with by default, so it
// serves for default on default, for a screen without colour and when no further pair can be
// allocated; drawing then goes on in plain colours.
int TerminalSurface::Screen::Pair(int fg, int bg) const {
  if (!Colour) return 0;
  const int defaultFg = DefaultColours ? -1 : COLOR_WHITE;
  const int defaultBg = DefaultColours ? -1 : COLOR_BLACK;
  const int f = fg < 0 ? defaultFg : NearestColour(static_cast<std::uint32_t>(fg), Colours);
  const int b = bg < 0 ? defaultBg : NearestColour(static_cast<std::uint32_t>(bg), Colours);
  if (f == defaultFg && b == defaultBg) return 0;
  const int pair = alloc_pair(f, b);
  return pair < 0 ? 0 : pair;
}

// Cells outside the screen are dropped, so callers may draw pictures that run over the edge.
void TerminalSurface::Screen::Put(int y, int x, const Cell& cell) const {
  if (y < 0 || x < 0 || y >= LINES || x >= COLS) return;
  wchar_t glyph[2] = {cell.Glyph, L'\0'};
  int pair = Pair(cell.Fg, cell.Bg);
  cchar_t c;
  // The pair goes in through the last argument, a pointer to int, because the short parameter
  // before it cannot hold every number alloc_pair may return.
  setcchar(&c, glyph, cell.Reverse ? A_REVERSE : A_NORMAL, 0, &pair);
  mvwadd_wch(stdscr, y, x, &c);
}

// Draws as much of the text as fits in the columns; returns the columns used.
int TerminalSurface::Screen::PutText(int y, int x, const std::wstring& text, int columns, attr_t attrs) const {
  if (y < 0 || y >= LINES || x < 0 || x >= COLS) return 0;
  // The room is cut at the right edge as well, so that curses does not wrap the text onto the next
  // line.
  columns = std::min(columns, COLS - x);
  if (columns <= 0) return 0;
  std::wstring shown;
  int used = 0;
  for (wchar_t c : text) {
    const wchar_t p = (c == L'\n' || c == L'\t') ? L' ' : Printable(c);
    const int w = ColumnsOf(p);
    // Stops before a character that would not fit whole. Three characters of two columns in a room
    // of 5 give two characters and a result of 4.
    if (used + w > columns) break;
    shown.push_back(p);
    used += w;
  }
  // The attributes are set for this text alone and put back to normal below, or they would carry
  // over into whatever is drawn next.
  wattr_set(stdscr, attrs, 0, nullptr);
  mvwaddnwstr(stdscr, y, x, shown.c_str(), static_cast<int>(shown.size()));
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  return used;
}

// Blanks carry the attributes too, which is how bars and highlighted rows get their full width. A
// negative width counts as zero.
void TerminalSurface::Screen::Fill(int y, int x, int columns, attr_t attrs) const {
  PutText(y, x, std::wstring(static_cast<std::size_t>(std::max(columns, 0)), L' '), columns, attrs);
}

// A bordered, blank rectangle.
void TerminalSurface::Screen::Frame(const Rect& r) const {
  // Anything smaller has no room for four separate corners.
  if (r.W < 2 || r.H < 2) return;
  for (int y = r.Y + 1; y < r.Y + r.H - 1; ++y) {
    // The inside is blanked so that what was drawn beneath does not show through.
    Fill(y, r.X + 1, r.W - 2, A_NORMAL);
    mvwadd_wch(stdscr, y, r.X, WACS_VLINE);
    mvwadd_wch(stdscr, y, r.X + r.W - 1, WACS_VLINE);
  }
  mvwadd_wch(stdscr, r.Y, r.X, WACS_ULCORNER);
  mvwhline_set(stdscr, r.Y, r.X + 1, WACS_HLINE, r.W - 2);
  mvwadd_wch(stdscr, r.Y, r.X + r.W - 1, WACS_URCORNER);
  mvwadd_wch(stdscr, r.Y + r.H - 1, r.X, WACS_LLCORNER);
  mvwhline_set(stdscr, r.Y + r.H - 1, r.X + 1, WACS_HLINE, r.W - 2);
  mvwadd_wch(stdscr, r.Y + r.H - 1, r.X + r.W - 1, WACS_LRCORNER);
}

// Repaints everything from the stored state, overlays from the bottom up so that the latest lies
// on top. Curses compares the result with what the terminal shows and sends only the differences,
// so erasing first costs no flicker.
void TerminalSurface::Screen::Draw() {
  werase(stdscr);
  DrawStrip();
  for (Overlay& o : Overlays) {
    switch (o.Kind) {
      case OverlayKind::Menu: DrawMenu(o); break;
      case OverlayKind::Box: DrawBox(o, o.Caption, o.Error); break;
      case OverlayKind::Help: DrawHelp(o); break;
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
  Dirty = false;
}

// Without icons the hint and the rule are left out too. The x position moves on by the columns the
// tip really took, and the loop ends once the next icon would start beyond the right edge.
void TerminalSurface::Screen::DrawStrip() {
  if (Icons.empty()) return;
  int x = StripLeft;
  for (ShownIcon& icon : Icons) {
    icon.X = x;
    if (icon.HasPicture) {
      for (int row = 0; row < IconRows; ++row)
        for (int col = 0; col < IconColumns; ++col)
          Put(row, x + col, icon.Cells[static_cast<std::size_t>(row * IconColumns + col)]);
    }
    const int tipX = x + IconColumns + TipGap;
    const int used = PutText(TipRow, tipX, icon.Tip, COLS - tipX - 1, A_BOLD);
    x = tipX + used + 2 * TipGap;
    if (x >= COLS) break;
  }
  PutText(HintRow, StripLeft, HintText, COLS - StripLeft, A_NORMAL);
  if (RuleRow < LINES) mvwhline_set(stdscr, RuleRow, 0, WACS_HLINE, COLS);
}

void TerminalSurface::Screen::DrawMenu(Overlay& o) {
  const int n = static_cast<int>(o.Rows.size());
  int textColumns = 0;
  for (const MenuRow& r : o.Rows)
    if (!r.Separator) textColumns = std::max(textColumns, ColumnsOf(r.Text));
  // A row: border, blank, bitmap, blank, text, blank, border.
  const int width = std::min(BitmapColumns + textColumns + 5, COLS);
  // Two lines are set aside for the borders: a screen of 24 lines shows at most 22 rows.
  const int visible = std::clamp(n, 0, std::max(LINES - 2, 0));
  // The menu is shifted up or left until it fits. On 80 columns, a menu 30 wide asked for at 70
  // opens at 50.
  const Rect frame{std::clamp<int>(o.At.y, 0, std::max(LINES - (visible + 2), 0)),
                   std::clamp<int>(o.At.x, 0, std::max(COLS - width, 0)), visible + 2, width};
  // Scrolls just far enough to show the highlighted row. With 10 rows visible from 0 and the
  // highlight on 12, Top becomes 3 and rows 3 to 12 show. A negative highlight means none and
  // leaves Top alone.
  if (o.Highlight >= 0) {
    if (o.Highlight < o.Top) o.Top = o.Highlight;
    if (o.Highlight >= o.Top + visible) o.Top = o.Highlight - visible + 1;
  }
  // After the screen has grown, an old Top could leave empty rows below the last entry and make
  // the index below run past the end.
  o.Top = std::clamp(o.Top, 0, std::max(n - visible, 0));
  o.Frame = frame;
  o.Page = std::max(visible, 1);
  Frame(frame);
  for (int i = 0; i < visible; ++i) {
    const int index = o.Top + i;
    const MenuRow& row = o.Rows[static_cast<std::size_t>(index)];
    const int y = frame.Y + 1 + i;
    if (row.Separator) {
      mvwadd_wch(stdscr, y, frame.X, WACS_LTEE);
      mvwhline_set(stdscr, y, frame.X + 1, WACS_HLINE, frame.W - 2);
      mvwadd_wch(stdscr, y, frame.X + frame.W - 1, WACS_RTEE);
      continue;
    }
    const attr_t attrs = (row.Default ? A_BOLD : A_NORMAL) | (index == o.Highlight ? A_REVERSE : A_NORMAL);
    // The whole row is filled first, so that the highlight also covers the blanks around bitmap
    // and text.
    Fill(y, frame.X + 1, frame.W - 2, attrs);
    PutText(y, frame.X + 2, row.Bitmap, std::min(BitmapColumns, frame.W - 3), attrs);
    // The room ends just before the right border. In a menu of full width it is one column more
    // than the longest text; on a narrow screen the text is cut here.
    PutText(y, frame.X + 3 + BitmapColumns, row.Text, frame.W - 4 - BitmapColumns, attrs);
  }
  // Arrows on the borders show that there are rows above or below the visible ones.
  if (o.Top > 0) mvwadd_wch(stdscr, frame.Y, frame.X + frame.W - 2, WACS_UARROW);
  if (o.Top + visible < n) mvwadd_wch(stdscr, frame.Y + frame.H - 1, frame.X + frame.W - 2, WACS_DARROW);
}

// A centred box: the caption on its top border, the wrapped text (after the
// error marker), a blank line and the OK button.
void TerminalSurface::Screen::DrawBox(Overlay& o, const std::wstring& caption, bool error) {
  const int marker = error ? ErrorMarkerColumns : 0;
  // Six columns are kept back: two borders, two blanks inside them, and two so that the box stays
  // narrower than the screen. On 40 columns a line without marker gets at most 34, and the box is
  // then 38 wide. At least 1 is passed on, however small the screen.
  const int wrapAt = std::max(1, std::min(BoxTextColumns, COLS - 6 - marker));
  // Wrapping is repeated only when the width changes; scrolling and redrawing reuse the stored
  // lines.
  if (o.WrappedAt != wrapAt) {
    o.Lines = WrapText(ExpandTabs(o.Text), wrapAt);
    o.WrappedAt = wrapAt;
  }
  const int n = static_cast<int>(o.Lines.size());
  int content = 0;
  for (const std::wstring& line : o.Lines) content = std::max(content, ColumnsOf(line));
  // The box is as wide as the widest of text, caption and button needs. The caption gets four
  // extra columns, as it is drawn with a blank on either side and must leave some border visible.
  const int inner = std::max({content + marker, ColumnsOf(caption) + 4, OkButtonColumns}) + 2;
  const int width = std::min(inner + 2, COLS);
  // Five lines are not text: two borders, a blank above and below the text, and the button. On 24
  // lines, a text of 30 shows 19 and can scroll by 11. An empty text still takes one row.
  const int visible = std::clamp(n, 1, std::max(LINES - 5, 1));
  const int height = std::min(visible + 5, LINES);
  o.Scroll = std::clamp(o.Scroll, 0, std::max(n - visible, 0));
  o.Page = visible;
  const Rect frame{std::max((LINES - height) / 2, 0), std::max((COLS - width) / 2, 0), height, width};
  o.Frame = frame;
  Frame(frame);
  if (!caption.empty()) PutText(frame.Y, frame.X + 2, L" " + caption + L" ", frame.W - 4, A_BOLD);
  if (error) PutText(frame.Y + 2, frame.X + 2, ErrorMarker, frame.W - 4, A_BOLD);
  for (int i = 0; i < visible && o.Scroll + i < n; ++i)
    PutText(frame.Y + 2 + i, frame.X + 2 + marker, o.Lines[static_cast<std::size_t>(o.Scroll + i)],
            frame.W - 4 - marker, A_NORMAL);
  // The arrows stand on the right border beside the first and the last visible line of text.
  if (o.Scroll > 0) mvwadd_wch(stdscr, frame.Y + 2, frame.X + frame.W - 1, WACS_UARROW);
  if (o.Scroll + visible < n) mvwadd_wch(stdscr, frame.Y + 1 + visible, frame.X + frame.W - 1, WACS_DARROW);
  // Kept in screen coordinates, one line above the bottom border, after the frame has its final
  // size.
  o.Button = Rect{frame.Y + frame.H - 2, frame.X + (frame.W - OkButtonColumns) / 2, 1, OkButtonColumns};
  PutText(o.Button.Y, o.Button.X, OkButton, OkButtonColumns, A_REVERSE | A_BOLD);
}

// The help viewer: the whole screen, the file's name on the top line, the
// keys on the bottom one (or the search prompt, or a word on the last
// search); the match of the last search in reverse video; a file not found
// is a box over it.
void TerminalSurface::Screen::DrawHelp(Overlay& o) {
  // Erases what Draw has painted so far, since the viewer takes the whole screen. Overlays above
  // it in the list are drawn afterwards and stay visible.
  werase(stdscr);
  const attr_t bar = A_REVERSE;
  Fill(0, 0, COLS, bar);
  PutText(0, 1, o.Caption, COLS - 2, bar | A_BOLD);
  if (!o.Found) {
    // The box wraps the text to its own width and stores lines, frame and page in the same
    // overlay, so nothing below may run after it.
    DrawBox(o, L"Help", false);
    return;
  }
  const int wrapAt = std::max(COLS - 2, 1);
  if (o.WrappedAt != wrapAt) {
    o.Lines = WrapText(ExpandTabs(o.Text), wrapAt);
    while (o.Lines.size() > 1 && o.Lines.back().empty()) o.Lines.pop_back();
    o.WrappedAt = wrapAt;
    o.MatchLine = -1;  // its place was in the lines of another width
  }
  const int n = static_cast<int>(o.Lines.size());
  // The top and bottom lines are bars, so 24 lines leave 22 for text.
  const int rows = std::max(LINES - 2, 1);
  o.Page = rows;
  o.Scroll = std::clamp(o.Scroll, 0, std::max(n - rows, 0));
  for (int i = 0; i < rows && o.Scroll + i < n; ++i) {
    const std::wstring& line = o.Lines[static_cast<std::size_t>(o.Scroll + i)];
    // A match column at or beyond the end of the line is drawn as plain text; substr would throw
    // for a start past the end.
    if (o.Scroll + i != o.MatchLine || o.MatchColumn >= line.size()) {
      PutText(1 + i, 1, line, COLS - 2, A_NORMAL);
      continue;
    }
    // Before the match, the match, after it.
    int x = 1;
    // MatchColumn counts characters while x counts screen columns, so x moves on by what PutText
    // used; wide characters before the match would otherwise shift it.
    x += PutText(1 + i, x, line.substr(0, o.MatchColumn), COLS - 1 - x, A_NORMAL);
    x += PutText(1 + i, x, line.substr(o.MatchColumn, o.Query.size()), COLS - 1 - x, A_REVERSE | A_BOLD);
    // The start is held to the line's length, because a match position plus the query's length may
    // lie beyond it.
    PutText(1 + i, x, line.substr(std::min(o.MatchColumn + o.Query.size(), line.size())), COLS - 1 - x, A_NORMAL);
  }
  // On a single line the bottom bar would overwrite the title.
  if (LINES < 2) return;
  const int bottom = LINES - 1;
  if (o.Prompting) {
    // What was typed, its end where it is wider than the line, and a lit
    // cell for the cursor.
    Fill(bottom, 0, COLS, A_NORMAL);
    std::size_t from = o.Typed.size();
    // Walks back from the end while the characters fit, leaving three columns for the slash, the
    // cursor and a spare one. On 80 columns, 100 typed characters of one column each show their
    // last 77, from index 23.
    for (int columns = 0; from > 0; --from) {
      columns += ColumnsOf(o.Typed[from - 1]);
      if (columns > COLS - 3) break;
    }
    const int used = PutText(bottom, 0, L"/" + o.Typed.substr(from), COLS - 1, A_NORMAL);
    PutText(bottom, used, L" ", 1, A_REVERSE);
    return;
  }
  const std::wstring keys = L"Arrows PgUp PgDn Home End: scroll  /: search  n N: next, previous  q: close";
  const std::wstring& said = o.Notice.empty() ? keys : o.Notice;
  const std::wstring where = L"lines " + std::to_wstring(std::min(o.Scroll + 1, n)) + L"-" +
                             std::to_wstring(std::min(o.Scroll + rows, n)) + L" of " + std::to_wstring(n) + L" ";
  Fill(bottom, 0, COLS, bar);
  const int saidColumns = PutText(bottom, 1, said, COLS - 2, o.Notice.empty() ? bar : bar | A_BOLD);
  const int whereColumns = ColumnsOf(where);
  // The position is shown only if at least three blank columns remain between it and the text on
  // the left; on a narrow screen it gives way to the keys or the notice.
  if (COLS - whereColumns > saidColumns + 3) PutText(bottom, COLS - whereColumns, where, whereColumns, bar);
}

}  // namespace platform
