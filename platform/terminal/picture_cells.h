// Pictures as character cells: the notification icon as 16 x 8 cells of
// half blocks, a menu bitmap as two cells of braille dots.
#pragma once

#include <string>
#include <vector>

#include "platform/core/surface.h"

namespace platform {

// One cell of a picture: a glyph with its colours as 0xRRGGBB (-1: the
// terminal's own), or, without colours, in reverse video.
struct Cell {
  wchar_t Glyph = L' ';
  int Fg = -1;
  int Bg = -1;
  bool Reverse = false;

  bool operator==(const Cell&) const = default;
};

constexpr int IconColumns = 16;
constexpr int IconRows = 8;  // two pixel rows to a cell
constexpr int BitmapColumns = 2;

// The picture as 16 x 8 cells (row by row), each the upper and lower half of
// a 16 x 16 scaling. With colours: half blocks in the pixels' colours, the
// transparent ones left in the terminal's background (without Unicode, one
// colour to a cell as its background). Without colours: lit (bright) halves
// as blocks or reverse video, cells with only dark pixels shaded. A picture
// without pixels gives blank cells.
std::vector<Cell> IconCells(const Picture& picture, bool colour, bool unicode);

// A menu bitmap in two cells: the picture scaled to 4 x 4 braille dots (a
// dot for each block of pixels with at least two ninths of ink; a 12 x 12
// picture gives 3 x 3 blocks), two dots wide and four high to a cell. Without
// Unicode, each cell's share of ink as ' ', '.', ':' or '#'.
std::wstring BitmapGlyphs(const Picture& picture, bool unicode);

}  // namespace platform
