// Pictures as character cells.
#include "platform/terminal/picture_cells.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace platform {

namespace {

struct Sample {
  bool Opaque = false;
  std::uint32_t Rgb = 0;
};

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

constexpr wchar_t UpperHalf = L'\u2580';
constexpr wchar_t LowerHalf = L'\u2584';
constexpr wchar_t LightShade = L'\u2591';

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

}  // namespace

std::vector<Cell> IconCells(const Picture& picture, bool colour, bool unicode) {
  std::vector<Cell> cells(static_cast<std::size_t>(IconColumns * IconRows));
  if (!Whole(picture)) return cells;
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
std::wstring BitmapGlyphs(const Picture& p, bool unicode) {
  std::wstring glyphs(BitmapColumns, L' ');
  if (!Whole(p)) return glyphs;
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

}  // namespace platform
