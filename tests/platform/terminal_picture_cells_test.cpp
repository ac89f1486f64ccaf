// Pictures on the terminal: the notification icon as 16 x 8 cells of half
// blocks (two pixel rows to a cell), and a menu bitmap as two cells of
// braille dots, from small fixture pictures.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/terminal/picture_cells.h"

namespace platform {
namespace {

Picture FromXpm(const std::string& text) {
  Picture p;
  EXPECT_TRUE(ParseXpm(text, &p));
  return p;
}

// 2 x 16: each pixel covers half a row of cells across and one pixel row
// down, so the left column of pixels gives the left half of the icon cell by
// cell (the top pixel of a cell above the bottom one), the right half stays
// transparent.
const char* const Rows = R"(/* XPM */
static const char *ROWS[] = {
"2 16 5 1",
"  c None",
"w c #FFFFFF",
"r c #FF0000",
"b c #0000FF",
"g c #404040",
"w ", "  ",
"  ", "w ",
"r ", "b ",
"  ", "  ",
"w ", "w ",
"  ", "g ",
"  ", "  ",
"  ", "  "};
)";

constexpr int White = 0xFFFFFF;
constexpr int Red = 0xFF0000;
constexpr int Blue = 0x0000FF;
constexpr int Grey = 0x404040;
constexpr wchar_t Upper = L'\u2580';
constexpr wchar_t Lower = L'\u2584';
constexpr wchar_t Shade = L'\u2591';
const Cell Blank{};

TEST(IconCells, HalfBlocksCellByCell) {
  const Picture picture = FromXpm(Rows);
  struct Case {
    const char* Name;
    bool Colour;
    bool Unicode;
    Cell Want[IconRows];  // the left half's cells, top to bottom
  };
  const Case cases[] = {
      {"colour, Unicode: the two halves in their colours, transparent ones the terminal's",
       true,
       true,
       {{Upper, White, -1, false},
        {Lower, White, -1, false},
        {Upper, Red, Blue, false},
        Blank,
        {Upper, White, White, false},
        {Lower, Grey, -1, false},
        Blank,
        Blank}},
      {"colour without Unicode: one colour to a cell, the upper pixel's first",
       true,
       false,
       {{L' ', -1, White, false},
        {L' ', -1, White, false},
        {L' ', -1, Red, false},
        Blank,
        {L' ', -1, White, false},
        {L' ', -1, Grey, false},
        Blank,
        Blank}},
      // Lit is a luminance of 128 or more: white is, pure red (76), blue (29)
      // and #404040 (64) are not.
      {"no colour, Unicode: lit halves as blocks, both lit in reverse video, dark ones shaded",
       false,
       true,
       {{Upper, -1, -1, false},
        {Lower, -1, -1, false},
        {Shade, -1, -1, false},
        Blank,
        {L' ', -1, -1, true},
        {Shade, -1, -1, false},
        Blank,
        Blank}},
      {"no colour, no Unicode: the same in plain characters",
       false,
       false,
       {{L'"', -1, -1, false},
        {L'.', -1, -1, false},
        {L':', -1, -1, false},
        Blank,
        {L' ', -1, -1, true},
        {L':', -1, -1, false},
        Blank,
        Blank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<Cell> cells = IconCells(picture, c.Colour, c.Unicode);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(IconColumns * IconRows));
    for (int row = 0; row < IconRows; ++row) {
      for (int col = 0; col < IconColumns; ++col) {
        const Cell& got = cells[static_cast<std::size_t>(row * IconColumns + col)];
        const Cell& want = col < IconColumns / 2 ? c.Want[row] : Blank;
        EXPECT_EQ(got, want) << "row " << row << ", column " << col << ": glyph U+" << std::hex
                             << static_cast<unsigned>(got.Glyph) << ", fg " << got.Fg << ", bg " << got.Bg;
      }
    }
  }
}

// Scaled down, a pixel of the 16 x 16 grid is opaque when at least half the
// pixels it covers are, in the mean colour of those.
TEST(IconCells, ScalingDownKeepsHalfCoveredPixelsInTheirMeanColour) {
  auto picture = [](bool (*opaque)(int x, int y)) {
    Picture p;
    p.Width = p.Height = 32;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        p.Pixels.push_back(opaque(x, y) ? (y % 2 == 0 ? 0xFFFF0000u : 0xFF0000FFu) : 0x00000000u);
    return p;
  };
  // Every even column, red and blue rows in turn: half of each 2 x 2 block,
  // mean #7F007F.
  const std::vector<Cell> half = IconCells(picture([](int x, int) { return x % 2 == 0; }), true, true);
  for (const Cell& c : half) EXPECT_EQ(c, (Cell{Upper, 0x7F007F, 0x7F007F, false}));
  // One pixel of each block: a quarter, transparent.
  const std::vector<Cell> quarter =
      IconCells(picture([](int x, int y) { return x % 2 == 0 && y % 2 == 0; }), true, true);
  for (const Cell& c : quarter) EXPECT_EQ(c, Blank);
}

TEST(IconCells, APictureWithoutPixelsGivesBlankCells) {
  Picture broken;
  broken.Width = 4;
  broken.Height = 4;  // and no pixels
  for (const Picture& p : {Picture{}, broken}) {
    const std::vector<Cell> cells = IconCells(p, true, true);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(IconColumns * IconRows));
    for (const Cell& c : cells) EXPECT_EQ(c, Blank);
  }
}

// 12 x 12 menu bitmaps: a dot for each 3 x 3 block with two pixels of ink or
// more. A bar three pixels wide at x 3-5 is the second dot column of the left
// cell (braille dots 4, 5, 6 and 8: U+28B8); two pixels at (9, 9) and
// (10, 9) the lower right dot of the right cell (dot 8: U+2880); one pixel
// alone makes no dot.
TEST(BitmapGlyphs, BrailleDotsOrShadesOfInk) {
  auto bitmap = [](const char* ink, const char* paper, const std::vector<std::pair<int, int>>& extra) {
    std::string text = std::string("/* XPM */\nstatic const char *B[] = {\n\"12 12 2 1\",\n\"# c ") + ink +
                       "\",\n\". c " + paper + "\",\n";
    for (int y = 0; y < 12; ++y) {
      std::string row(12, '.');
      for (int x = 3; x <= 5; ++x) row[static_cast<std::size_t>(x)] = '#';
      for (const auto& [ex, ey] : extra)
        if (ey == y) row[static_cast<std::size_t>(ex)] = '#';
      text += "\"" + row + "\"" + (y < 11 ? ",\n" : "};\n");
    }
    return FromXpm(text);
  };
  struct Case {
    const char* Name;
    Picture Bitmap;
    std::wstring Braille;
    std::wstring Plain;  // each cell's share of ink: none, under 15%, under 35%, more
  };
  const Case cases[] = {
      {"black on white: the strokes differ from the corners' colour", bitmap("#000000", "#FFFFFF", {{9, 9}, {10, 9}}),
       L"\u28B8\u2880", L"#."},
      {"white on black alike", bitmap("#FFFFFF", "#000000", {{9, 9}, {10, 9}}), L"\u28B8\u2880", L"#."},
      {"transparent paper: the opaque pixels are ink", bitmap("#808080", "None", {{9, 9}, {10, 9}}), L"\u28B8\u2880",
       L"#."},
      {"one pixel: too little for a dot, but some ink", bitmap("#000000", "#FFFFFF", {{9, 9}}), L"\u28B8\u2800", L"#."},
      {"no picture: two blanks", Picture{}, L"  ", L"  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BitmapGlyphs(c.Bitmap, true), c.Braille);
    EXPECT_EQ(BitmapGlyphs(c.Bitmap, false), c.Plain);
  }
}

}  // namespace
}  // namespace platform
