// The terminal surface: the notification strip, popup menus, boxes and the
// help viewer drawn with ncurses; keys, mouse reports and signals turned into
// the surface's input events.
#include "platform/desktop/terminal_surface.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

// After our own headers: curses.h redefines TRUE and FALSE as macros.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Signals. A handler only writes the signal's number into a pipe, which the
// input wait polls beside the terminal; the restore on a fatal signal is the
// one exception, since nothing else will run after it.

int g_wakeRead = -1;
int g_wakeWrite = -1;
volatile sig_atomic_t g_screenActive = 0;
// Close signals not yet seen by the input wait; a third one means the
// program is not reading its input, and the default action is taken.
volatile sig_atomic_t g_unseenCloses = 0;

constexpr int CloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
constexpr int UnseenClosesBeforeDefault = 3;

// Puts the terminal back: mouse reports off, cursor shown, the screen and
// modes ncurses found at start. Safe to call more than once.
void RestoreTerminal() {
  if (g_screenActive == 0) return;
  g_screenActive = 0;
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  std::fflush(stdout);
}

void WakeWith(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  if (g_wakeWrite >= 0 && write(g_wakeWrite, &byte, 1) < 0) {
    // A full pipe already holds a wake-up; nothing is lost.
  }
}

void OnCloseSignal(int number) {
  const int savedErrno = errno;
  g_unseenCloses = g_unseenCloses + 1;
  if (g_unseenCloses >= UnseenClosesBeforeDefault) {
    RestoreTerminal();
    std::signal(number, SIG_DFL);
    std::raise(number);
  }
  WakeWith(number);
  errno = savedErrno;
}

void OnResizeSignal(int number) {
  const int savedErrno = errno;
  WakeWith(number);
  errno = savedErrno;
}

// The actions in place before ours, put back at the end; a fatal signal
// goes on to the one that was there (the default: end, with a core dump).
struct SavedAction {
  int Signal;
  struct sigaction Action;
};
SavedAction g_saved[std::size(CloseSignals) + std::size(FatalSignals) + 1];
std::size_t g_savedCount = 0;

void OnFatalSignal(int number) {
  RestoreTerminal();
  for (std::size_t i = 0; i < g_savedCount; ++i)
    if (g_saved[i].Signal == number) sigaction(number, &g_saved[i].Action, nullptr);
  // SA_NODEFER lets the signal, raised again, reach that action at once.
  std::raise(number);
}

void InstallSignalHandlers() {
  g_savedCount = 0;
  auto install = [](int number, void (*handler)(int), int flags) {
    // A signal the program was started to ignore stays ignored.
    struct sigaction current {};
    if (handler != OnResizeSignal && sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    SavedAction previous{number, {}};
    if (sigaction(number, &action, &previous.Action) == 0) g_saved[g_savedCount++] = previous;
  };
  for (int s : CloseSignals) install(s, OnCloseSignal, SA_RESTART);
  install(SIGWINCH, OnResizeSignal, SA_RESTART);
  for (int s : FatalSignals) install(s, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
}

void RestoreSignalHandlers() {
  for (std::size_t i = 0; i < g_savedCount; ++i) sigaction(g_saved[i].Signal, &g_saved[i].Action, nullptr);
  g_savedCount = 0;
}

std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// ---------------------------------------------------------------------------
// Texts: the program's strings are in the locale's multibyte encoding; the
// screen works in wide characters and display columns.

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

// A character as it is drawn: what the terminal cannot show becomes '?'.
wchar_t Printable(wchar_t c) { return wcwidth(c) < 0 ? L'?' : c; }

int ColumnsOf(wchar_t c) { return std::max(0, wcwidth(Printable(c))); }

int ColumnsOf(const std::wstring& text) {
  int width = 0;
  for (wchar_t c : text) width += ColumnsOf(c);
  return width;
}

// Tabs to the next multiple of eight columns; a carriage return dropped.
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

// ---------------------------------------------------------------------------
// Pictures as character cells.

// One cell of a picture: a glyph with its colours as 0xRRGGBB (-1: the
// terminal's own), or, without colours, in reverse video.
struct Cell {
  wchar_t Glyph = L' ';
  int Fg = -1;
  int Bg = -1;
  bool Reverse = false;
};

struct Sample {
  bool Opaque = false;
  std::uint32_t Rgb = 0;
};

bool Usable(const Picture& p) {
  return p.Width > 0 && p.Height > 0 &&
         p.Pixels.size() == static_cast<std::size_t>(p.Width) * static_cast<std::size_t>(p.Height);
}

// The source pixels [first, last) that target pixel t of n covers in a
// source of size `size` (one pixel at least, when enlarging).
void Span(int t, int n, int size, int* first, int* last) {
  *first = t * size / n;
  *last = std::max((t + 1) * size / n, *first + 1);
}

// Target pixel (tx, ty) of the picture scaled to w x h: opaque when at least
// half of the pixels it covers are, with the mean colour of those.
Sample SampleAt(const Picture& p, int tx, int ty, int w, int h) {
  int x0, x1, y0, y1;
  Span(tx, w, p.Width, &x0, &x1);
  Span(ty, h, p.Height, &y0, &y1);
  unsigned total = 0, opaque = 0, r = 0, g = 0, b = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      ++total;
      const std::uint32_t px = p.At(x, y);
      if ((px >> 24) == 0) continue;
      ++opaque;
      r += (px >> 16) & 0xFF;
      g += (px >> 8) & 0xFF;
      b += px & 0xFF;
    }
  }
  Sample s;
  s.Opaque = opaque * 2 >= total && opaque > 0;
  if (opaque > 0) s.Rgb = ((r / opaque) << 16) | ((g / opaque) << 8) | (b / opaque);
  return s;
}

int Luminance(std::uint32_t rgb) {
  return static_cast<int>((299 * ((rgb >> 16) & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)) / 1000);
}

constexpr int IconColumns = 16;
constexpr int IconRows = 8;  // two pixel rows to a cell
constexpr wchar_t UpperHalf = L'\u2580';
constexpr wchar_t LowerHalf = L'\u2584';
constexpr wchar_t LightShade = L'\u2591';

// The picture as 16 x 8 cells, each the upper and lower half of a 16 x 16
// scaling. With colours: half blocks in the pixels' colours, the transparent
// ones left in the terminal's background. Without: lit (bright) halves as
// blocks or reverse video, cells with only dark pixels shaded.
std::vector<Cell> IconCells(const Picture& picture, bool colour, bool unicode) {
  std::vector<Cell> cells(static_cast<std::size_t>(IconColumns * IconRows));
  if (!Usable(picture)) return cells;
  for (int row = 0; row < IconRows; ++row) {
    for (int col = 0; col < IconColumns; ++col) {
      const Sample top = SampleAt(picture, col, 2 * row, IconColumns, 2 * IconRows);
      const Sample bottom = SampleAt(picture, col, 2 * row + 1, IconColumns, 2 * IconRows);
      Cell& c = cells[static_cast<std::size_t>(row * IconColumns + col)];
      const int topRgb = static_cast<int>(top.Rgb);
      const int bottomRgb = static_cast<int>(bottom.Rgb);
      if (colour) {
        if (!unicode) {
          // One colour to a cell: the upper pixel's, else the lower one's.
          if (top.Opaque || bottom.Opaque) c.Bg = top.Opaque ? topRgb : bottomRgb;
        } else if (top.Opaque) {
          c = Cell{UpperHalf, topRgb, bottom.Opaque ? bottomRgb : -1, false};
        } else if (bottom.Opaque) {
          c = Cell{LowerHalf, bottomRgb, -1, false};
        }
        continue;
      }
      const bool topLit = top.Opaque && Luminance(top.Rgb) >= 128;
      const bool bottomLit = bottom.Opaque && Luminance(bottom.Rgb) >= 128;
      if (topLit && bottomLit) {
        c.Reverse = true;
      } else if (topLit) {
        c.Glyph = unicode ? UpperHalf : L'"';
      } else if (bottomLit) {
        c.Glyph = unicode ? LowerHalf : L'.';
      } else if (top.Opaque || bottom.Opaque) {
        c.Glyph = unicode ? LightShade : L':';
      }
    }
  }
  return cells;
}

// Which pixels of a menu bitmap are drawn: with transparency, the opaque
// ones; otherwise those that differ from the background, the colour most of
// the four corners have (black on white gives the black strokes).
std::vector<bool> InkOf(const Picture& p) {
  std::vector<bool> ink(p.Pixels.size(), false);
  bool transparent = false;
  for (std::uint32_t px : p.Pixels) transparent = transparent || (px >> 24) == 0;
  const std::uint32_t corners[] = {p.At(0, 0), p.At(p.Width - 1, 0), p.At(0, p.Height - 1),
                                   p.At(p.Width - 1, p.Height - 1)};
  std::uint32_t background = corners[0];
  int best = 0;
  for (std::uint32_t c : corners) {
    const int n = static_cast<int>(std::count(std::begin(corners), std::end(corners), c));
    if (n > best) {
      best = n;
      background = c;
    }
  }
  for (std::size_t i = 0; i < p.Pixels.size(); ++i) {
    const std::uint32_t px = p.Pixels[i];
    ink[i] = transparent ? (px >> 24) != 0 : (px & 0xFFFFFFu) != (background & 0xFFFFFFu);
  }
  return ink;
}

constexpr int BitmapColumns = 2;

// A menu bitmap in two cells: the picture scaled to 4 x 4 braille dots (a
// dot for each block of pixels with at least two ninths of ink; a 12 x 12
// picture gives 3 x 3 blocks), two dots wide and four high to a cell. Without
// Unicode, each cell's share of ink as ' ', '.', ':' or '#'.
std::wstring BitmapGlyphs(const Picture& p, bool unicode) {
  std::wstring glyphs(BitmapColumns, L' ');
  if (!Usable(p)) return glyphs;
  const std::vector<bool> ink = InkOf(p);
  auto inkIn = [&](int x0, int x1, int y0, int y1, int* area) {
    int count = 0;
    *area = (x1 - x0) * (y1 - y0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += ink[static_cast<std::size_t>(y * p.Width + x)] ? 1 : 0;
    return count;
  };
  constexpr int Dots = 2 * BitmapColumns;  // across and down
  // Braille dot bits by (column in the cell, row).
  constexpr unsigned DotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  for (int cell = 0; cell < BitmapColumns; ++cell) {
    if (unicode) {
      unsigned bits = 0;
      for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < Dots; ++dy) {
          int x0, x1, y0, y1, area = 0;
          Span(cell * 2 + dx, Dots, p.Width, &x0, &x1);
          Span(dy, Dots, p.Height, &y0, &y1);
          const int count = inkIn(x0, x1, y0, y1, &area);
          if (count > 0 && count * 9 >= area * 2) bits |= DotBit[dx][dy];
        }
      }
      glyphs[static_cast<std::size_t>(cell)] = static_cast<wchar_t>(0x2800 + bits);
    } else {
      int x0, x1, area = 0;
      Span(cell, BitmapColumns, p.Width, &x0, &x1);
      const int count = inkIn(x0, x1, 0, p.Height, &area);
      const int percent = area > 0 ? count * 100 / area : 0;
      glyphs[static_cast<std::size_t>(cell)] = percent == 0 ? L' ' : percent < 15 ? L'.' : percent < 35 ? L':' : L'#';
    }
  }
  return glyphs;
}

// ---------------------------------------------------------------------------
// Colours: a 0xRRGGBB value as the nearest colour the terminal has.

int Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// The first sixteen colours of the usual terminal palette.
constexpr std::uint32_t BasicPalette[16] = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int NearestColour(std::uint32_t rgb, int colours) {
  rgb &= 0xFFFFFFu;
  if (colours >= 0x1000000) return static_cast<int>(rgb);
  if (colours >= 256) {
    // The 6 x 6 x 6 cube from 16 and the 24 greys from 232.
    constexpr int Level[6] = {0, 95, 135, 175, 215, 255};
    auto step = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
    const int r = step(static_cast<int>((rgb >> 16) & 0xFF));
    const int g = step(static_cast<int>((rgb >> 8) & 0xFF));
    const int b = step(static_cast<int>(rgb & 0xFF));
    const std::uint32_t cube = static_cast<std::uint32_t>(Level[r] << 16 | Level[g] << 8 | Level[b]);
    const int mean = static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
    const int grey = std::clamp((mean - 3) / 10, 0, 23);
    const std::uint32_t greyLevel = static_cast<std::uint32_t>(8 + 10 * grey) * 0x010101u;
    return Distance(rgb, greyLevel) < Distance(rgb, cube) ? 232 + grey : 16 + 36 * r + 6 * g + b;
  }
  const int n = colours >= 16 ? 16 : 8;
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (Distance(rgb, BasicPalette[i]) < Distance(rgb, BasicPalette[best])) best = i;
  return best;
}

// ---------------------------------------------------------------------------
// Layout of the notification strip.

constexpr int StripLeft = 1;
constexpr int TipGap = 2;
constexpr int TipRow = IconRows / 2 - 1;
constexpr int HintRow = IconRows + 1;
constexpr int RuleRow = HintRow + 1;
constexpr std::uint64_t DoubleClickMs = 500;
const wchar_t* const HintText = L"m or right-click the icon: menu      Ctrl-C: quit";
const wchar_t* const OkButton = L"[ OK ]";
constexpr int OkButtonColumns = 6;
const wchar_t* const ErrorMarker = L"(!)";
constexpr int ErrorMarkerColumns = 4;  // the marker and a blank
constexpr int BoxTextColumns = 72;

struct Rect {
  int Y = 0, X = 0, H = 0, W = 0;
  bool Contains(int y, int x) const { return y >= Y && y < Y + H && x >= X && x < X + W; }
};

struct ShownIcon {
  HWND Window;
  UINT Id;
  bool HasPicture;
  std::vector<Cell> Cells;
  std::wstring Tip;
  int X = StripLeft;  // where it was drawn last
};

struct MenuRow {
  bool Separator;
  UINT Id;
  std::wstring Text;
  std::wstring Bitmap;
  bool Default;
};

enum class OverlayKind : std::uint8_t { Menu, Box, Help };

struct Overlay {
  OverlayKind Kind = OverlayKind::Menu;
  bool Answered = false;  // its closing was reported; waiting for the Close call
  // A menu.
  std::vector<MenuRow> Rows;
  POINT At{0, 0};
  int Highlight = -1;
  int Top = 0;
  // A box, or the help viewer (Caption is the file's name).
  std::wstring Caption;
  std::wstring Text;
  bool Error = false;
  bool Found = true;
  int Scroll = 0;
  // The text wrapped at the width of the last drawing.
  std::vector<std::wstring> Lines;
  int WrappedAt = -1;
  // Geometry of the last drawing, for the mouse and paging.
  Rect Frame;
  Rect Button;
  int Page = 1;
};

}  // namespace

// ---------------------------------------------------------------------------

struct TerminalSurface::Screen {
  SCREEN* Terminal = nullptr;
  bool Colour = false;
  bool DefaultColours = false;
  int Colours = 0;
  bool Unicode = false;
  int MenuKeyCode = -1;

  std::vector<ShownIcon> Icons;
  std::vector<Overlay> Overlays;
  std::deque<InputEvent> Pending;
  POINT Pointer{StripLeft, RuleRow + 1};
  bool Dirty = true;
  bool TerminalGone = false;
  bool Stopped = false;

  struct {
    int Button = 0;
    std::uint64_t At = 0;
    std::size_t Icon = 0;
  } LastPress;

  // Drawing.
  void Draw();
  void DrawStrip();
  void DrawMenu(Overlay& o);
  void DrawBox(Overlay& o, const std::wstring& caption, bool error);
  void DrawHelp(Overlay& o);
  int Pair(int fg, int bg) const;
  void Put(int y, int x, const Cell& cell) const;
  int PutText(int y, int x, const std::wstring& text, int columns, attr_t attrs) const;
  void Fill(int y, int x, int columns, attr_t attrs) const;
  void Frame(const Rect& r) const;

  // Input.
  bool ReadOneInput();
  void DrainWakeups();
  void Resize();
  void OnKey(int key, bool function);
  void OnMouse();
  void OnStripMouse(const MEVENT& m);
  void OnMenuKey(Overlay& o, int key, bool function);
  void MenuMouse(Overlay& o, const MEVENT& m);
  void OnBoxKey(Overlay& o, int key, bool function);
  void OnHelpKey(Overlay& o, int key, bool function);
  void Report(Overlay& o, InputEvent event);
  void RemoveTop(OverlayKind kind);
  ShownIcon* FindIcon(HWND window, UINT id);
  std::vector<Cell> RenderIcon(const Picture* picture) const;
};

namespace {

// The mouse reports of one button.
struct ButtonMasks {
  mmask_t Pressed, Released, Clicked, DoubleClicked, TripleClicked;
};
const ButtonMasks LeftButton{BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED, BUTTON1_DOUBLE_CLICKED,
                             BUTTON1_TRIPLE_CLICKED};
const ButtonMasks RightButton{BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED, BUTTON3_DOUBLE_CLICKED,
                              BUTTON3_TRIPLE_CLICKED};

// The presses (true) and releases (false) of the button that one mouse
// report stands for, in order: ncurses folds a press and a release that come
// together into a click, and quick clicks into a double or triple one.
std::vector<bool> ButtonActions(mmask_t state, const ButtonMasks& b) {
  std::vector<bool> actions;
  if ((state & b.Pressed) != 0) actions.push_back(true);
  if ((state & b.Released) != 0) actions.push_back(false);
  const int clicks = (state & b.TripleClicked) != 0   ? 3
                     : (state & b.DoubleClicked) != 0 ? 2
                     : (state & b.Clicked) != 0       ? 1
                                                      : 0;
  for (int i = 0; i < clicks; ++i) {
    actions.push_back(true);
    actions.push_back(false);
  }
  return actions;
}

bool IsEnter(int key, bool function) { return function ? key == KEY_ENTER : (key == L'\n' || key == L'\r'); }
bool IsEscape(int key, bool function) { return !function && key == 27; }

int FirstSelectable(const Overlay& o, int from, int direction) {
  const int n = static_cast<int>(o.Rows.size());
  for (int i = from; i >= 0 && i < n; i += direction)
    if (!o.Rows[static_cast<std::size_t>(i)].Separator) return i;
  return -1;
}

// The next entry that can be chosen in the direction, round the ends.
int NextSelectable(const Overlay& o, int from, int direction) {
  const int n = static_cast<int>(o.Rows.size());
  for (int step = 1; step <= n; ++step) {
    const int i = ((from + direction * step) % n + n) % n;
    if (!o.Rows[static_cast<std::size_t>(i)].Separator) return i;
  }
  return -1;
}

}  // namespace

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

void TerminalSurface::Screen::Put(int y, int x, const Cell& cell) const {
  if (y < 0 || x < 0 || y >= LINES || x >= COLS) return;
  wchar_t glyph[2] = {cell.Glyph, L'\0'};
  int pair = Pair(cell.Fg, cell.Bg);
  cchar_t c;
  setcchar(&c, glyph, cell.Reverse ? A_REVERSE : A_NORMAL, 0, &pair);
  mvwadd_wch(stdscr, y, x, &c);
}

// Draws as much of the text as fits in the columns; returns the columns used.
int TerminalSurface::Screen::PutText(int y, int x, const std::wstring& text, int columns, attr_t attrs) const {
  if (y < 0 || y >= LINES || x < 0 || x >= COLS) return 0;
  columns = std::min(columns, COLS - x);
  if (columns <= 0) return 0;
  std::wstring shown;
  int used = 0;
  for (wchar_t c : text) {
    const wchar_t p = (c == L'\n' || c == L'\t') ? L' ' : Printable(c);
    const int w = ColumnsOf(p);
    if (used + w > columns) break;
    shown.push_back(p);
    used += w;
  }
  wattr_set(stdscr, attrs, 0, nullptr);
  mvwaddnwstr(stdscr, y, x, shown.c_str(), static_cast<int>(shown.size()));
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  return used;
}

void TerminalSurface::Screen::Fill(int y, int x, int columns, attr_t attrs) const {
  PutText(y, x, std::wstring(static_cast<std::size_t>(std::max(columns, 0)), L' '), columns, attrs);
}

// A bordered, blank rectangle.
void TerminalSurface::Screen::Frame(const Rect& r) const {
  if (r.W < 2 || r.H < 2) return;
  for (int y = r.Y + 1; y < r.Y + r.H - 1; ++y) {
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
  const int visible = std::clamp(n, 0, std::max(LINES - 2, 0));
  const Rect frame{std::clamp<int>(o.At.y, 0, std::max(LINES - (visible + 2), 0)),
                   std::clamp<int>(o.At.x, 0, std::max(COLS - width, 0)), visible + 2, width};
  if (o.Highlight >= 0) {
    if (o.Highlight < o.Top) o.Top = o.Highlight;
    if (o.Highlight >= o.Top + visible) o.Top = o.Highlight - visible + 1;
  }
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
    Fill(y, frame.X + 1, frame.W - 2, attrs);
    PutText(y, frame.X + 2, row.Bitmap, std::min(BitmapColumns, frame.W - 3), attrs);
    PutText(y, frame.X + 3 + BitmapColumns, row.Text, frame.W - 4 - BitmapColumns, attrs);
  }
  if (o.Top > 0) mvwadd_wch(stdscr, frame.Y, frame.X + frame.W - 2, WACS_UARROW);
  if (o.Top + visible < n) mvwadd_wch(stdscr, frame.Y + frame.H - 1, frame.X + frame.W - 2, WACS_DARROW);
}

// A centred box: the caption on its top border, the wrapped text (after the
// error marker), a blank line and the OK button.
void TerminalSurface::Screen::DrawBox(Overlay& o, const std::wstring& caption, bool error) {
  const int marker = error ? ErrorMarkerColumns : 0;
  const int wrapAt = std::max(1, std::min(BoxTextColumns, COLS - 6 - marker));
  if (o.WrappedAt != wrapAt) {
    o.Lines = WrapText(ExpandTabs(o.Text), wrapAt);
    o.WrappedAt = wrapAt;
  }
  const int n = static_cast<int>(o.Lines.size());
  int content = 0;
  for (const std::wstring& line : o.Lines) content = std::max(content, ColumnsOf(line));
  const int inner = std::max({content + marker, ColumnsOf(caption) + 4, OkButtonColumns}) + 2;
  const int width = std::min(inner + 2, COLS);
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
  if (o.Scroll > 0) mvwadd_wch(stdscr, frame.Y + 2, frame.X + frame.W - 1, WACS_UARROW);
  if (o.Scroll + visible < n) mvwadd_wch(stdscr, frame.Y + 1 + visible, frame.X + frame.W - 1, WACS_DARROW);
  o.Button = Rect{frame.Y + frame.H - 2, frame.X + (frame.W - OkButtonColumns) / 2, 1, OkButtonColumns};
  PutText(o.Button.Y, o.Button.X, OkButton, OkButtonColumns, A_REVERSE | A_BOLD);
}

// The help viewer: the whole screen, the file's name on the top line, the
// keys on the bottom one; a file not found is a box over it.
void TerminalSurface::Screen::DrawHelp(Overlay& o) {
  werase(stdscr);
  const attr_t bar = A_REVERSE;
  Fill(0, 0, COLS, bar);
  PutText(0, 1, o.Caption, COLS - 2, bar | A_BOLD);
  if (!o.Found) {
    DrawBox(o, L"Help", false);
    return;
  }
  const int wrapAt = std::max(COLS - 2, 1);
  if (o.WrappedAt != wrapAt) {
    o.Lines = WrapText(ExpandTabs(o.Text), wrapAt);
    while (o.Lines.size() > 1 && o.Lines.back().empty()) o.Lines.pop_back();
    o.WrappedAt = wrapAt;
  }
  const int n = static_cast<int>(o.Lines.size());
  const int rows = std::max(LINES - 2, 1);
  o.Page = rows;
  o.Scroll = std::clamp(o.Scroll, 0, std::max(n - rows, 0));
  for (int i = 0; i < rows && o.Scroll + i < n; ++i)
    PutText(1 + i, 1, o.Lines[static_cast<std::size_t>(o.Scroll + i)], COLS - 2, A_NORMAL);
  if (LINES < 2) return;
  const std::wstring where = L"lines " + std::to_wstring(std::min(o.Scroll + 1, n)) + L"-" +
                             std::to_wstring(std::min(o.Scroll + rows, n)) + L" of " + std::to_wstring(n) + L" ";
  Fill(LINES - 1, 0, COLS, bar);
  PutText(LINES - 1, 1, L"Up Down PgUp PgDn Home End Space: scroll    q or Esc: close", COLS - 2, bar);
  const int whereColumns = ColumnsOf(where);
  if (COLS - whereColumns > 62) PutText(LINES - 1, COLS - whereColumns, where, whereColumns, bar);
}

// ---------------------------------------------------------------------------

void TerminalSurface::Screen::Report(Overlay& o, InputEvent event) {
  o.Answered = true;
  Pending.push_back(event);
}

void TerminalSurface::Screen::RemoveTop(OverlayKind kind) {
  for (auto it = Overlays.rbegin(); it != Overlays.rend(); ++it) {
    if (it->Kind == kind) {
      Overlays.erase(std::next(it).base());
      Dirty = true;
      return;
    }
  }
}

ShownIcon* TerminalSurface::Screen::FindIcon(HWND window, UINT id) {
  for (ShownIcon& icon : Icons)
    if (icon.Window == window && icon.Id == id) return &icon;
  return nullptr;
}

std::vector<Cell> TerminalSurface::Screen::RenderIcon(const Picture* picture) const {
  return picture != nullptr ? IconCells(*picture, Colour, Unicode) : std::vector<Cell>();
}

void TerminalSurface::Screen::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  Dirty = true;
}

// Reads the signals' wake-ups: a resize redraws, a close signal is reported.
void TerminalSurface::Screen::DrainWakeups() {
  unsigned char bytes[64];
  bool close = false;
  for (;;) {
    const ssize_t n = read(g_wakeRead, bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == SIGWINCH)
        Resize();
      else
        close = true;
    }
  }
  if (close) {
    g_unseenCloses = 0;
    Pending.push_back(InputEvent{InputKind::CloseRequested});
  }
}

// One key or mouse report, if ncurses has one; false when there is none.
bool TerminalSurface::Screen::ReadOneInput() {
  if (TerminalGone) return false;
  wint_t key = 0;
  const int kind = wget_wch(stdscr, &key);
  if (kind == ERR) return false;
  OnKey(static_cast<int>(key), kind == KEY_CODE_YES);
  return true;
}

void TerminalSurface::Screen::OnKey(int key, bool function) {
  // Keys and presses mean what they do on the screen as the user sees it:
  // its overlays' places, pages and wrapped lines.
  if (Dirty) Draw();
  if (function && key == KEY_RESIZE) {
    Dirty = true;
    return;
  }
  if (function && key == KEY_MOUSE) {
    OnMouse();
    return;
  }
  if (!function && key == 12) {  // Ctrl-L: the whole screen drawn anew
    clearok(curscr, TRUE);
    Dirty = true;
    return;
  }
  if (!Overlays.empty()) {
    Overlay& top = Overlays.back();
    if (top.Answered) return;
    switch (top.Kind) {
      case OverlayKind::Menu: OnMenuKey(top, key, function); break;
      case OverlayKind::Box: OnBoxKey(top, key, function); break;
      case OverlayKind::Help: OnHelpKey(top, key, function); break;
    }
    return;
  }
  const bool menuKey = function ? (key == KEY_F(10) || key == KEY_F(16) || key == MenuKeyCode) : (key == L'm' || key == L'M');
  if (menuKey && !Icons.empty()) {
    Pointer = POINT{Icons.front().X, RuleRow + 1};
    Pending.push_back(InputEvent{InputKind::IconMouse, Icons.front().Window, Icons.front().Id, WM_RBUTTONDOWN});
  }
}

void TerminalSurface::Screen::OnMenuKey(Overlay& o, int key, bool function) {
  const int n = static_cast<int>(o.Rows.size());
  if (IsEnter(key, function) || (!function && key == L' ')) {
    if (o.Highlight >= 0) Report(o, InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, o.Rows[static_cast<std::size_t>(o.Highlight)].Id});
    return;
  }
  if (IsEscape(key, function) || (!function && (key == L'm' || key == L'M')) ||
      (function && (key == KEY_F(10) || key == KEY_F(16) || key == MenuKeyCode))) {
    Report(o, InputEvent{InputKind::MenuCancelled});
    return;
  }
  if (!function || n == 0) return;
  int h = o.Highlight;
  switch (key) {
    case KEY_UP: h = NextSelectable(o, h < 0 ? 0 : h, -1); break;
    case KEY_DOWN: h = NextSelectable(o, h < 0 ? n - 1 : h, +1); break;
    case KEY_HOME: h = FirstSelectable(o, 0, +1); break;
    case KEY_END: h = FirstSelectable(o, n - 1, -1); break;
    case KEY_PPAGE: {
      // A page up, to the nearest entry at or above it, else below it.
      const int target = std::max((h < 0 ? 0 : h) - o.Page, 0);
      h = FirstSelectable(o, target, -1);
      if (h < 0) h = FirstSelectable(o, target, +1);
      break;
    }
    case KEY_NPAGE: {
      const int target = std::min((h < 0 ? 0 : h) + o.Page, n - 1);
      h = FirstSelectable(o, target, +1);
      if (h < 0) h = FirstSelectable(o, target, -1);
      break;
    }
    default: return;
  }
  if (h >= 0 && h != o.Highlight) {
    o.Highlight = h;
    Dirty = true;
  }
}

void TerminalSurface::Screen::OnBoxKey(Overlay& o, int key, bool function) {
  if (IsEnter(key, function) || IsEscape(key, function) ||
      (!function && (key == L' ' || key == L'o' || key == L'O'))) {
    Report(o, InputEvent{InputKind::BoxClosed});
    return;
  }
  if (!function) return;
  const int before = o.Scroll;
  switch (key) {
    case KEY_UP: --o.Scroll; break;
    case KEY_DOWN: ++o.Scroll; break;
    case KEY_PPAGE: o.Scroll -= o.Page; break;
    case KEY_NPAGE: o.Scroll += o.Page; break;
    default: return;
  }
  o.Scroll = std::clamp(o.Scroll, 0, std::max(static_cast<int>(o.Lines.size()) - o.Page, 0));
  Dirty = Dirty || o.Scroll != before;
}

void TerminalSurface::Screen::OnHelpKey(Overlay& o, int key, bool function) {
  if (IsEscape(key, function) || (!function && (key == L'q' || key == L'Q'))) {
    Report(o, InputEvent{InputKind::HelpClosed});
    return;
  }
  if (!o.Found) {
    if (IsEnter(key, function) || (!function && (key == L' ' || key == L'o' || key == L'O')))
      Report(o, InputEvent{InputKind::HelpClosed});
    return;
  }
  const int last = std::max(static_cast<int>(o.Lines.size()) - o.Page, 0);
  const int before = o.Scroll;
  if (!function) {
    if (key == L' ') o.Scroll += o.Page;
    else if (key == L'b') o.Scroll -= o.Page;
    else return;
  } else {
    switch (key) {
      case KEY_UP: --o.Scroll; break;
      case KEY_DOWN: ++o.Scroll; break;
      case KEY_PPAGE: o.Scroll -= o.Page; break;
      case KEY_NPAGE: o.Scroll += o.Page; break;
      case KEY_HOME: o.Scroll = 0; break;
      case KEY_END: o.Scroll = last; break;
      default: return;
    }
  }
  o.Scroll = std::clamp(o.Scroll, 0, last);
  Dirty = Dirty || o.Scroll != before;
}

void TerminalSurface::Screen::OnMouse() {
  MEVENT m{};
  if (getmouse(&m) != OK) return;
  Pointer = POINT{m.x, m.y};
  if (Overlays.empty()) {
    OnStripMouse(m);
    return;
  }
  // A press elsewhere than on the icon ends a double click there.
  LastPress.Button = 0;
  Overlay& top = Overlays.back();
  if (top.Answered) return;
  const std::vector<bool> left = ButtonActions(m.bstate, LeftButton);
  const bool leftPress = std::find(left.begin(), left.end(), true) != left.end();
  const bool wheelUp = (m.bstate & BUTTON4_PRESSED) != 0;
  const bool wheelDown = (m.bstate & BUTTON5_PRESSED) != 0;
  switch (top.Kind) {
    case OverlayKind::Menu:
      MenuMouse(top, m);
      break;
    case OverlayKind::Box:
      if (leftPress && top.Button.Contains(m.y, m.x)) Report(top, InputEvent{InputKind::BoxClosed});
      else if (wheelUp || wheelDown) OnBoxKey(top, wheelUp ? KEY_UP : KEY_DOWN, true);
      break;
    case OverlayKind::Help:
      if (!top.Found && leftPress && top.Button.Contains(m.y, m.x)) Report(top, InputEvent{InputKind::HelpClosed});
      else if (wheelUp || wheelDown) OnHelpKey(top, wheelUp ? KEY_UP : KEY_DOWN, true);
      break;
  }
}

// A press on an entry: the left button chooses it, the right one lights it;
// a press outside the menu cancels it. Releases do nothing (the release of
// the press that opened the menu comes to the menu).
void TerminalSurface::Screen::MenuMouse(Overlay& o, const MEVENT& m) {
  if ((m.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) != 0) {
    OnMenuKey(o, (m.bstate & BUTTON4_PRESSED) != 0 ? KEY_UP : KEY_DOWN, true);
    return;
  }
  const std::vector<bool> leftActions = ButtonActions(m.bstate, LeftButton);
  const std::vector<bool> rightActions = ButtonActions(m.bstate, RightButton);
  const bool left = std::find(leftActions.begin(), leftActions.end(), true) != leftActions.end();
  const bool right = std::find(rightActions.begin(), rightActions.end(), true) != rightActions.end();
  if (!left && !right) return;
  if (!o.Frame.Contains(m.y, m.x)) {
    Report(o, InputEvent{InputKind::MenuCancelled});
    return;
  }
  const int row = m.y - o.Frame.Y - 1;
  if (row < 0 || row >= o.Frame.H - 2 || m.x == o.Frame.X || m.x == o.Frame.X + o.Frame.W - 1) return;
  const int index = o.Top + row;
  if (index >= static_cast<int>(o.Rows.size()) || o.Rows[static_cast<std::size_t>(index)].Separator) return;
  if (left) {
    o.Highlight = index;
    Report(o, InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, o.Rows[static_cast<std::size_t>(index)].Id});
  } else if (o.Highlight != index) {
    o.Highlight = index;
    Dirty = true;
  }
}

// The mouse on the strip: presses and releases of the left and right
// buttons on an icon's cells become its mouse messages, a second press of the
// same button within the double-click time a double click.
void TerminalSurface::Screen::OnStripMouse(const MEVENT& m) {
  std::size_t hit = Icons.size();
  for (std::size_t i = 0; i < Icons.size(); ++i)
    if (m.y >= 0 && m.y < IconRows && m.x >= Icons[i].X && m.x < Icons[i].X + IconColumns) hit = i;
  if (hit == Icons.size()) {
    LastPress.Button = 0;
    return;
  }
  struct Meaning {
    const ButtonMasks& Masks;
    int Button;
    UINT Down, Up, Double;
  };
  const Meaning meanings[] = {
      {LeftButton, 1, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
      {RightButton, 3, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
  };
  for (const Meaning& meaning : meanings) {
    for (const bool press : ButtonActions(m.bstate, meaning.Masks)) {
      UINT message = meaning.Up;
      if (press) {
        const std::uint64_t now = MonotonicMs();
        if (LastPress.Button == meaning.Button && LastPress.Icon == hit && now - LastPress.At <= DoubleClickMs) {
          message = meaning.Double;
          LastPress.Button = 0;
        } else {
          message = meaning.Down;
          LastPress = {meaning.Button, now, hit};
        }
      }
      Pending.push_back(InputEvent{InputKind::IconMouse, Icons[hit].Window, Icons[hit].Id, message});
    }
  }
}

// ---------------------------------------------------------------------------

namespace {

// Whether the terminal can move its cursor to any cell; defined at the end.
bool CanAddressCursor();

// Output flow control off: Ctrl-S would otherwise stop the terminal's
// output, so that the next drawing blocks the program, its timer and its
// signals until Ctrl-Q. ncurses keeps the result as its program mode and
// puts the terminal's own settings back at the end.
void FlowControlOff() {
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
  }
  def_prog_mode();
}

}  // namespace

std::unique_ptr<TerminalSurface> TerminalSurface::Start() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0 || g_screenActive != 0) return nullptr;
  if (!CanAddressCursor()) return nullptr;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  g_wakeRead = wake[0];
  g_wakeWrite = wake[1];
  auto screen = std::make_unique<Screen>();
  // Our handlers go in first, so that ncurses leaves these signals to us.
  InstallSignalHandlers();
  screen->Terminal = newterm(nullptr, stdout, stdin);
  if (screen->Terminal == nullptr) {
    RestoreSignalHandlers();
    close(g_wakeRead);
    close(g_wakeWrite);
    g_wakeRead = g_wakeWrite = -1;
    return nullptr;
  }
  set_term(screen->Terminal);
  g_screenActive = 1;
  static bool safetyNet = false;
  if (!safetyNet) {
    std::atexit(RestoreTerminal);
    safetyNet = true;
  }
  cbreak();
  noecho();
  nonl();
  FlowControlOff();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  curs_set(0);
  set_escdelay(25);
  if (has_colors() && start_color() == OK && COLORS >= 8) {
    screen->Colour = true;
    screen->DefaultColours = use_default_colors() == OK;
    screen->Colours = COLORS;
  }
  screen->Unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Presses and releases as they come, a double click timed by us; those
  // that arrive together ncurses still reports as clicks.
  mouseinterval(0);
  mmask_t buttons = BUTTON4_PRESSED | BUTTON5_PRESSED;
  for (const ButtonMasks* b : {&LeftButton, &RightButton})
    buttons |= b->Pressed | b->Released | b->Clicked | b->DoubleClicked | b->TripleClicked;
  mousemask(buttons, nullptr);
  // The Menu key of xterm-like terminals, which their descriptions lack.
  const char* menuKey = "\033[29~";
  screen->MenuKeyCode = key_defined(menuKey);
  if (screen->MenuKeyCode <= 0) {
    screen->MenuKeyCode = -1;
    for (int code = KEY_MAX + 256; code < KEY_MAX + 512; ++code) {
      char* bound = keybound(code, 0);
      if (bound != nullptr) {
        std::free(bound);
        continue;
      }
      if (define_key(menuKey, code) == OK) screen->MenuKeyCode = code;
      break;
    }
  }
  return std::unique_ptr<TerminalSurface>(new TerminalSurface(std::move(screen)));
}

TerminalSurface::TerminalSurface(std::unique_ptr<Screen> screen) : screen_(std::move(screen)) {}

TerminalSurface::~TerminalSurface() { Shutdown(); }

void TerminalSurface::Shutdown() {
  Screen& s = *screen_;
  if (s.Stopped) return;
  s.Stopped = true;
  RestoreTerminal();
  RestoreSignalHandlers();
  close(g_wakeRead);
  close(g_wakeWrite);
  g_wakeRead = g_wakeWrite = -1;
}

std::uint64_t TerminalSurface::TickCount() { return MonotonicMs(); }

bool TerminalSurface::WaitForInput(std::uint64_t timeoutMs, InputEvent* event) {
  Screen& s = *screen_;
  if (s.Stopped) return false;
  const std::uint64_t start = MonotonicMs();
  for (;;) {
    if (s.Pending.empty()) s.DrainWakeups();
    while (s.Pending.empty() && s.ReadOneInput()) {
    }
    if (!s.Pending.empty()) {
      *event = s.Pending.front();
      s.Pending.pop_front();
      return true;
    }
    if (s.Dirty) s.Draw();
    const std::uint64_t elapsed = MonotonicMs() - start;
    if (timeoutMs != NoTimeout && elapsed >= timeoutMs) return false;
    const int wait = timeoutMs == NoTimeout ? -1 : static_cast<int>(std::min<std::uint64_t>(timeoutMs - elapsed, INT_MAX));
    pollfd fds[2] = {{g_wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, s.TerminalGone ? 1 : 2, wait);
    if (ready < 0 && errno != EINTR) return false;
    if (!s.TerminalGone && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      // The terminal went away: the session is over.
      s.TerminalGone = true;
      s.Pending.push_back(InputEvent{InputKind::CloseRequested});
    }
  }
}

bool TerminalSurface::AddIcon(const IconState& icon) {
  Screen& s = *screen_;
  if (s.FindIcon(icon.Window, icon.Id) != nullptr) return false;
  s.Icons.push_back(ShownIcon{icon.Window, icon.Id, icon.Image != nullptr, s.RenderIcon(icon.Image), Widen(icon.Tip)});
  s.Dirty = true;
  return true;
}

bool TerminalSurface::ModifyIcon(const IconState& icon) {
  Screen& s = *screen_;
  ShownIcon* shown = s.FindIcon(icon.Window, icon.Id);
  if (shown == nullptr) return false;
  shown->HasPicture = icon.Image != nullptr;
  shown->Cells = s.RenderIcon(icon.Image);
  shown->Tip = Widen(icon.Tip);
  s.Dirty = true;
  return true;
}

bool TerminalSurface::DeleteIcon(HWND window, UINT id) {
  Screen& s = *screen_;
  for (auto it = s.Icons.begin(); it != s.Icons.end(); ++it) {
    if (it->Window == window && it->Id == id) {
      s.Icons.erase(it);
      s.Dirty = true;
      return true;
    }
  }
  return false;
}

void TerminalSurface::OpenMenu(const MenuView& menu) {
  Screen& s = *screen_;
  Overlay o;
  o.Kind = OverlayKind::Menu;
  for (const MenuEntryView& e : menu.Entries) {
    o.Rows.push_back(MenuRow{e.Separator, e.Id, e.Separator ? std::wstring() : Widen(e.Text),
                             e.Bitmap != nullptr ? BitmapGlyphs(*e.Bitmap, s.Unicode) : std::wstring(BitmapColumns, L' '),
                             e.Default && !e.Separator});
  }
  o.At = menu.At;
  o.Highlight = FirstSelectable(o, 0, +1);
  s.Overlays.push_back(std::move(o));
  s.Dirty = true;
}

void TerminalSurface::CloseMenu() { screen_->RemoveTop(OverlayKind::Menu); }

void TerminalSurface::OpenBox(const BoxView& box) {
  Screen& s = *screen_;
  Overlay o;
  o.Kind = OverlayKind::Box;
  o.Caption = Widen(box.Caption);
  o.Text = Widen(box.Text);
  o.Error = box.ErrorIcon;
  s.Overlays.push_back(std::move(o));
  s.Dirty = true;
}

void TerminalSurface::CloseBox() { screen_->RemoveTop(OverlayKind::Box); }

void TerminalSurface::OpenHelp(const HelpView& help) {
  Screen& s = *screen_;
  Overlay o;
  o.Kind = OverlayKind::Help;
  o.Caption = Widen(help.File);
  o.Found = help.Found;
  o.Text = help.Found ? Widen(help.Text) : L"Cannot find the help file " + Widen(help.File) + L".";
  s.Overlays.push_back(std::move(o));
  s.Dirty = true;
}

void TerminalSurface::CloseHelp() { screen_->RemoveTop(OverlayKind::Help); }

POINT TerminalSurface::CursorPos() { return screen_->Pointer; }

std::unique_ptr<Surface> MakeTerminalSurface() { return TerminalSurface::Start(); }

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

// The terminfo interface comes last: its header defines the capabilities'
// names (columns, lines, ...) as macros.
#include <term.h>

namespace platform {
namespace {

// Whether the terminal on standard output, as its terminfo entry describes
// it, can move the cursor to a given cell: the strip and the overlays are
// drawn at places on the screen, so a dumb terminal (or one the database
// does not know) cannot show them.
bool CanAddressCursor() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  const char* move = tigetstr("cup");
  const bool can = move != nullptr && move != reinterpret_cast<char*>(-1) && move[0] != '\0';
  del_curterm(cur_term);
  return can;
}

}  // namespace
}  // namespace platform
