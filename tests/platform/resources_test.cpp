// The embedded pictures: the phase icons, the main icon and the menu bitmaps
// as drawn, and the XPM reader, scaling and mirroring behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/resources.h"

namespace {

using platform::FindPicture;
using platform::MirrorPicture;
using platform::ParseXpm;
using platform::Picture;
using platform::PictureNames;
using platform::ScalePicture;

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t White = 0xFFFFFFFFu;

bool Opaque(std::uint32_t pixel) { return (pixel >> 24) != 0; }
bool Transparent(std::uint32_t pixel) { return (pixel >> 24) == 0; }

int Luma(std::uint32_t pixel) {
  return 299 * static_cast<int>((pixel >> 16) & 0xFF) + 587 * static_cast<int>((pixel >> 8) & 0xFF) +
         114 * static_cast<int>(pixel & 0xFF);
}

std::string PhaseName(int n) { return "PHASE" + std::to_string(n); }

std::set<std::uint32_t> OpaqueColours(const Picture& p) {
  std::set<std::uint32_t> colours;
  for (std::uint32_t pixel : p.Pixels) {
    if (Opaque(pixel)) colours.insert(pixel);
  }
  return colours;
}

// The dark and the lit colour shared by every phase icon: the two opaque
// colours found in PHASE8, the brighter one lit.
struct MoonColours {
  std::uint32_t Dark = 0;
  std::uint32_t Lit = 0;
};

MoonColours PhaseColours() {
  const Picture* half = FindPicture("PHASE8");
  if (half == nullptr) return {};
  const std::set<std::uint32_t> colours = OpaqueColours(*half);
  if (colours.size() != 2) return {};
  const std::uint32_t a = *colours.begin(), b = *colours.rbegin();
  return Luma(a) < Luma(b) ? MoonColours{a, b} : MoonColours{b, a};
}

// One character a pixel: '.' transparent, 'd' dark, 'l' lit, '?' other.
std::vector<std::string> Map(const Picture& p, const MoonColours& c) {
  std::vector<std::string> rows;
  for (int y = 0; y < p.Height; ++y) {
    std::string row;
    for (int x = 0; x < p.Width; ++x) {
      const std::uint32_t pixel = p.At(x, y);
      row += Transparent(pixel) ? '.' : pixel == c.Dark ? 'd' : pixel == c.Lit ? 'l' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Show(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

int Count(const std::vector<std::string>& rows, char what) {
  int n = 0;
  for (const std::string& row : rows) n += static_cast<int>(std::count(row.begin(), row.end(), what));
  return n;
}

// The map with the disc's outline left out: the pixels that share an edge
// with a transparent one or with the border turned to '.'.
std::vector<std::string> Interior(const std::vector<std::string>& rows) {
  std::vector<std::string> inner = rows;
  const int h = static_cast<int>(rows.size());
  for (int y = 0; y < h; ++y) {
    const int w = static_cast<int>(rows[y].size());
    for (int x = 0; x < w; ++x) {
      auto clear = [&](int u, int v) { return u < 0 || v < 0 || u >= w || v >= h || rows[v][u] == '.'; };
      if (clear(x + 1, y) || clear(x - 1, y) || clear(x, y + 1) || clear(x, y - 1)) inner[y][x] = '.';
    }
  }
  return inner;
}

// The colours of the disc's outline: what the map has where its interior
// has '.' and itself has not.
std::set<char> OutlineColours(const std::vector<std::string>& rows) {
  const std::vector<std::string> inner = Interior(rows);
  std::set<char> colours;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] != '.' && inner[y][x] == '.') colours.insert(rows[y][x]);
    }
  }
  return colours;
}

// A copy, not a reference: callers pass a temporary name, and a reference
// returned next to a temporary argument reads as dangling to newer compilers.
Picture Must(const std::string& name) {
  const Picture* p = FindPicture(name);
  EXPECT_NE(p, nullptr) << name << " is not embedded";
  return p == nullptr ? Picture{} : *p;
}

TEST(EmbeddedPictures, EveryNameIsThereAndReads) {
  std::vector<std::string> want = {"MAINICON", "MOON", "SUN", "QM", "DIALOG", "EXIT"};
  for (int n = 1; n <= 28; ++n) want.push_back(PhaseName(n));
  const std::vector<std::string> names = PictureNames();
  for (const std::string& name : want) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " missing from PictureNames";
  }
  for (const std::string& name : names) {
    const Picture* p = FindPicture(name);
    ASSERT_NE(p, nullptr) << name << " is embedded but does not read";
    EXPECT_EQ(p->Name, name);
    EXPECT_EQ(p, FindPicture(name)) << "a second lookup gives another picture";
  }
  for (const char* absent : {"", "PHASE0", "PHASE29", "NOSUCH"}) EXPECT_EQ(FindPicture(absent), nullptr) << absent;
}

TEST(EmbeddedPictures, Sizes) {
  struct Case {
    std::string Name;
    int Side;
  };
  std::vector<Case> cases = {{"MAINICON", 32}, {"MOON", 12}, {"SUN", 12}, {"QM", 12}, {"DIALOG", 12}, {"EXIT", 12}};
  for (int n = 1; n <= 28; ++n) cases.push_back({PhaseName(n), 16});
  for (const Case& c : cases) {
    const Picture& p = Must(c.Name);
    EXPECT_EQ(p.Width, c.Side) << c.Name;
    EXPECT_EQ(p.Height, c.Side) << c.Name;
    EXPECT_EQ(p.Pixels.size(), static_cast<std::size_t>(p.Width * p.Height)) << c.Name;
  }
}

// Every phase icon and the main icon: the same two opaque colours, a disc as
// wide as the picture less one pixel each side, transparent outside it.
TEST(PhaseIcons, DiscOfTwoColoursWithTransparentCorners) {
  const MoonColours c = PhaseColours();
  ASSERT_NE(c.Dark, c.Lit) << "PHASE8 does not have two opaque colours";
  std::vector<std::string> names = {"MAINICON"};
  for (int n = 1; n <= 28; ++n) names.push_back(PhaseName(n));
  for (const std::string& name : names) {
    const Picture& p = Must(name);
    if (p.Width == 0) continue;
    const std::vector<std::string> map = Map(p, c);
    EXPECT_EQ(Count(map, '?'), 0) << name << " has a colour besides the dark and the lit one\n" << Show(map);
    const int last = p.Width - 1;
    const std::pair<int, int> corners[] = {{0, 0},    {1, 1},        {last, 0},    {last - 1, 1},
                                           {0, last}, {1, last - 1}, {last, last}, {last - 1, last - 1}};
    for (auto [x, y] : corners) {
      EXPECT_TRUE(Transparent(p.At(x, y))) << name << " corner " << x << "," << y << "\n" << Show(map);
    }
    // Opaque from column 1 to column Width - 2, and from row 1 to Height - 2.
    int left = p.Width, right = -1, top = p.Height, bottom = -1;
    for (int y = 0; y < p.Height; ++y) {
      for (int x = 0; x < p.Width; ++x) {
        if (Transparent(p.At(x, y))) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, 1) << name;
    EXPECT_EQ(right, p.Width - 2) << name;
    EXPECT_EQ(top, 1) << name;
    EXPECT_EQ(bottom, p.Height - 2) << name;
  }
}

// The disc's lit part in the pictures whose terminator is a straight line or
// absent: LitFrom..LitTo is the range of columns lit, every other disc pixel
// dark; with Rim, the disc's outline is dark too.
TEST(PhaseIcons, NewQuartersFullAndMainIcon) {
  struct Case {
    std::string Name;
    int LitFrom, LitTo;  // columns, inclusive; LitFrom > LitTo when none
    bool Rim;
  };
  const Case cases[] = {
      {"PHASE1", 1, 0, false},     // new: all dark
      {"PHASE8", 8, 15, false},    // first quarter: right half lit
      {"PHASE15", 0, 15, true},    // full: all lit within a dark rim
      {"PHASE22", 0, 7, false},    // last quarter: left half lit
      {"MAINICON", 0, 15, false},  // left half lit
  };
  const MoonColours c = PhaseColours();
  for (const Case& k : cases) {
    const Picture& p = Must(k.Name);
    const std::vector<std::string> map = Map(p, c);
    const std::vector<std::string> inner = Interior(map);
    int wrong = 0;
    for (int y = 0; y < p.Height; ++y) {
      for (int x = 0; x < p.Width; ++x) {
        if (map[y][x] == '.') continue;
        const bool lit = x >= k.LitFrom && x <= k.LitTo && !(k.Rim && inner[y][x] == '.');
        if (map[y][x] != (lit ? 'l' : 'd')) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << k.Name << "\n" << Show(map);
  }
}

// The lit part reaches the limb in the crescents and the quarters; the
// gibbous and the full Moon (icons 9 to 21), whose limb would be mostly lit,
// have a dark outline instead, so that they stand out on a light panel.
TEST(PhaseIcons, GibbousAndFullHaveADarkRim) {
  const MoonColours c = PhaseColours();
  for (int n = 1; n <= 28; ++n) {
    const std::vector<std::string> map = Map(Must(PhaseName(n)), c);
    const std::set<char> outline = OutlineColours(map);
    const bool rim = n >= 9 && n <= 21;
    if (n == 1 || rim) {
      EXPECT_EQ(outline, std::set<char>{'d'}) << PhaseName(n) << "'s outline is not all dark\n" << Show(map);
    } else {
      EXPECT_EQ(outline, (std::set<char>{'d', 'l'})) << PhaseName(n) << "'s lit part is off the limb\n" << Show(map);
    }
  }
}

// Waxing (1 to 15): the lit part grows from the right-hand edge, each icon's
// lit pixels a strict superset of the one before. Waning (15 to 28): it
// shrinks the same way. Where the gibbous and the full Moon take part, the
// pictures are compared within the outline, which those draw dark.
TEST(PhaseIcons, LitPartGrowsThenShrinks) {
  const MoonColours c = PhaseColours();
  std::vector<std::vector<std::string>> whole(29), inner(29);
  for (int n = 1; n <= 28; ++n) {
    whole[n] = Map(Must(PhaseName(n)), c);
    inner[n] = Interior(whole[n]);
  }
  auto rimmed = [](int n) { return n >= 9 && n <= 21; };
  for (int n = 1; n <= 15; ++n) {
    const auto& maps = rimmed(n) ? inner : whole;
    // Along every row of a waxing icon, once lit always lit to the limb or
    // the rim.
    for (const std::string& row : maps[n]) {
      const std::size_t firstLit = row.find('l');
      if (firstLit != std::string::npos) {
        EXPECT_EQ(row.find('d', firstLit), std::string::npos) << PhaseName(n) << "\n" << Show(maps[n]);
      }
    }
  }
  auto subset = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t y = 0; y < a.size(); ++y) {
      for (std::size_t x = 0; x < a[y].size(); ++x) {
        if (a[y][x] == 'l' && b[y][x] != 'l') return false;
      }
    }
    return true;
  };
  for (int n = 1; n < 28; ++n) {
    const auto& maps = rimmed(n) || rimmed(n + 1) ? inner : whole;
    const bool waxing = n < 15;
    const auto& smaller = waxing ? maps[n] : maps[n + 1];
    const auto& larger = waxing ? maps[n + 1] : maps[n];
    EXPECT_LT(Count(smaller, 'l'), Count(larger, 'l'))
        << PhaseName(n) << " has " << Count(maps[n], 'l') << " lit pixels, " << PhaseName(n + 1) << " has "
        << Count(maps[n + 1], 'l');
    EXPECT_TRUE(subset(smaller, larger)) << PhaseName(n) << "\n"
                                         << Show(maps[n]) << PhaseName(n + 1) << "\n"
                                         << Show(maps[n + 1]);
  }
}

// South of the equator the program shows icon 30 - n for n: it must be the
// mirror picture. New and full are their own mirrors.
TEST(PhaseIcons, WaningIconsMirrorWaxingOnes) {
  for (int n = 1; n <= 28; ++n) {
    const int other = n == 1 || n == 15 ? n : 30 - n;
    const Picture& p = Must(PhaseName(n));
    const Picture& q = Must(PhaseName(other));
    EXPECT_EQ(MirrorPicture(p).Pixels, q.Pixels) << PhaseName(n) << " mirrored is not " << PhaseName(other);
  }
}

TEST(MenuBitmaps, BlackOnOpaqueWhite) {
  for (const char* name : {"MOON", "SUN", "QM", "DIALOG", "EXIT"}) {
    const Picture& p = Must(name);
    EXPECT_EQ(p.Width, 12) << name;
    EXPECT_EQ(p.Height, 12) << name;
    EXPECT_EQ(OpaqueColours(p), (std::set<std::uint32_t>{Black, White})) << name;
    EXPECT_TRUE(std::all_of(p.Pixels.begin(), p.Pixels.end(), Opaque)) << name << " has transparent pixels";
  }
}

// A small picture: 2 x 2, one character a pixel, one of them transparent.
const char* const Small = R"(/* XPM */
static const char *SMALL[] = {
/* "width height colours chars-per-pixel" */
"2 2 3 1",
". c None",
"a c #102030",
"b c #FFF",
"ab",
"b."
};
)";

TEST(ParseXpm, ReadsGoodTexts) {
  struct Case {
    const char* Label;
    std::string Text;
    int Width, Height;
    std::vector<std::uint32_t> Pixels;
  };
  const std::vector<Case> cases = {
      {"one character a pixel", Small, 2, 2, {0xFF102030u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}},
      {"two characters a pixel, spaces in keys, hot spot, several visuals",
       "\"3 1 2 2 0 0\",\"  c #000000 m black\",\"x. s edge g #808080 c #ABCDEF\",\"x.  x.\"",
       3,
       1,
       {0xFFABCDEFu, 0xFF000000u, 0xFFABCDEFu}},
      {"grey visual alone, long form colour", "\"1 1 1 1\",\"x g4 #FFFF00000000\",\"x\"", 1, 1, {0xFFFF0000u}},
      {"none in capitals, extension lines after the rows",
       "\"1 1 1 1 XPMEXT\",\"o c NONE\",\"o\",\"XPMEXT note\",\"XPMENDEXT\"",
       1,
       1,
       {0}},
  };
  for (const Case& c : cases) {
    Picture p;
    p.Name = "KEPT";
    ASSERT_TRUE(ParseXpm(c.Text, &p)) << c.Label;
    EXPECT_EQ(p.Width, c.Width) << c.Label;
    EXPECT_EQ(p.Height, c.Height) << c.Label;
    EXPECT_EQ(p.Pixels, c.Pixels) << c.Label;
    EXPECT_EQ(p.Name, "KEPT") << c.Label;
  }
}

TEST(ParseXpm, RejectsBadTexts) {
  const std::string head = "\"2 1 2 1\",\". c None\",\"a c #102030\",";
  struct Case {
    const char* Label;
    std::string Text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no strings", "static const char *X[] = { };"},
      {"blank header", "\"\""},
      {"header short of a number", "\"2 1 2\",\". c None\",\"a c #102030\",\"a.\""},
      {"header not numbers", "\"two 1 2 1\",\". c None\",\"a c #102030\",\"a.\""},
      {"negative width", "\"-2 1 2 1\",\". c None\",\"a c #102030\",\"a.\""},
      {"zero height", "\"2 0 2 1\",\". c None\",\"a c #102030\""},
      {"zero characters a pixel", "\"2 1 2 0\",\". c None\",\"a c #102030\",\"a.\""},
      {"huge width", "\"99999999 1 2 1\",\". c None\",\"a c #102030\",\"a.\""},
      {"stray word in header", "\"2 1 2 1 junk\",\". c None\",\"a c #102030\",\"a.\""},
      {"truncated in the colours", "\"2 1 2 1\",\". c None\""},
      {"truncated before the rows", head},
      {"truncated inside a string", head + "\"a."},
      {"row too short", head + "\"a\""},
      {"row too long", head + "\"a..\""},
      {"one row too many", head + "\"a.\",\"a.\""},
      {"pixel of no colour", head + "\"ab\""},
      {"unknown colour key", "\"1 1 1 1\",\"a x #102030\",\"a\""},
      {"colour key without a value", "\"1 1 1 1\",\"a c\",\"a\""},
      {"symbolic name only", "\"1 1 1 1\",\"a s background\",\"a\""},
      {"colour key given twice", "\"1 1 1 1\",\"a c #000000 c #FFFFFF\",\"a\""},
      {"colour line with no colour", "\"1 1 1 1\",\"a\",\"a\""},
      {"colour name", "\"1 1 1 1\",\"a c red\",\"a\""},
      {"five hex digits", "\"1 1 1 1\",\"a c #12345\",\"a\""},
      {"not hex", "\"1 1 1 1\",\"a c #GG0000\",\"a\""},
      {"hash alone", "\"1 1 1 1\",\"a c #\",\"a\""},
      {"too many hex digits", "\"1 1 1 1\",\"a c #111112222233333\",\"a\""},
      {"same key twice", "\"1 1 2 1\",\"a c #000000\",\"a c #FFFFFF\",\"a\""},
  };
  for (const Case& c : cases) {
    Picture p;
    p.Name = "UNTOUCHED";
    p.Width = 7;
    EXPECT_FALSE(ParseXpm(c.Text, &p)) << c.Label;
    EXPECT_EQ(p.Width, 7) << c.Label << ": a failed read changed the picture";
    EXPECT_EQ(p.Name, "UNTOUCHED") << c.Label;
  }
  EXPECT_FALSE(ParseXpm(Small, nullptr));
}

// Any cut of a real picture's text reads as bad, until the cut falls after
// the last row: no crash, no half picture.
TEST(ParseXpm, EveryTruncationOfARealPictureFailsCleanly) {
  const std::string text = Small;
  const std::size_t lastRowEnd = text.rfind("\"b.\"") + 4;
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    Picture p;
    EXPECT_EQ(ParseXpm(text.substr(0, cut), &p), cut >= lastRowEnd) << "cut at " << cut;
  }
}

// One row of pixels, for the hand-worked nearest-neighbour cases.
Picture Row(std::vector<std::uint32_t> pixels) {
  Picture p;
  p.Name = "ROW";
  p.Width = static_cast<int>(pixels.size());
  p.Height = 1;
  p.Pixels = std::move(pixels);
  return p;
}

TEST(ScalePicture, NearestNeighbour) {
  constexpr std::uint32_t A = 0xFF000001u, B = 0xFF000002u, C = 0xFF000003u, D = 0;
  struct Case {
    std::vector<std::uint32_t> From;
    std::vector<std::uint32_t> To;
  };
  const Case cases[] = {
      {{A, B}, {A, A, B, B}},           // double
      {{A, B}, {A, B, B}},              // 2 -> 3: the middle centre falls on the seam, taken right
      {{A, B, C}, {A, C}},              // 3 -> 2: centres at 0.75 and 2.25
      {{A, B, C, D}, {A, B, C, C, D}},  // 4 -> 5 (centres 0.4 1.2 2.0 2.8 3.6), transparency carried
      {{A, B, C, D}, {B, D}},           // halve
  };
  for (const Case& c : cases) {
    const Picture scaled = ScalePicture(Row(c.From), static_cast<int>(c.To.size()), 1);
    EXPECT_EQ(scaled.Width, static_cast<int>(c.To.size()));
    EXPECT_EQ(scaled.Height, 1);
    EXPECT_EQ(scaled.Pixels, c.To) << c.From.size() << " -> " << c.To.size();
    EXPECT_EQ(scaled.Name, "ROW");
  }
  const Picture none = ScalePicture(Row({A}), 0, 4);
  EXPECT_EQ(none.Width * none.Height, 0);
  EXPECT_TRUE(none.Pixels.empty());
}

// The tray scales the 16 x 16 icons to the panel's size: 24 (an exact 3/2)
// and 22 (not a whole ratio) keep the two colours, the transparent corners
// and the quarter's straight terminator at the middle.
TEST(ScalePicture, PhaseIconsToPanelSizes) {
  const MoonColours c = PhaseColours();
  for (int side : {24, 22}) {
    for (int n : {1, 8, 15, 22, 2, 28}) {
      const Picture& p = Must(PhaseName(n));
      const Picture scaled = ScalePicture(p, side, side);
      ASSERT_EQ(scaled.Pixels.size(), static_cast<std::size_t>(side * side)) << side;
      const std::vector<std::string> map = Map(scaled, c);
      EXPECT_EQ(Count(map, '?'), 0) << PhaseName(n) << " at " << side << " has a new colour\n" << Show(map);
      EXPECT_LE(OpaqueColours(scaled).size(), OpaqueColours(p).size()) << PhaseName(n) << " at " << side;
      const int last = side - 1;
      const std::pair<int, int> corners[] = {{0, 0}, {last, 0}, {0, last}, {last, last}};
      for (auto [x, y] : corners) {
        EXPECT_TRUE(Transparent(scaled.At(x, y))) << PhaseName(n) << " at " << side << "\n" << Show(map);
      }
      // The share of transparent pixels stays about what it was.
      const double was = static_cast<double>(Count(Map(p, c), '.')) / (16 * 16);
      const double now = static_cast<double>(Count(map, '.')) / (side * side);
      EXPECT_NEAR(now, was, 0.05) << PhaseName(n) << " at " << side;
    }
    const std::vector<std::string> quarter = Map(ScalePicture(Must("PHASE8"), side, side), c);
    for (const std::string& row : quarter) {
      for (int x = 0; x < side; ++x) {
        if (row[x] == '.') continue;
        EXPECT_EQ(row[x], x >= side / 2 ? 'l' : 'd') << side << "\n" << Show(quarter);
      }
    }
  }
}

TEST(MirrorPicture, ReversesEveryRow) {
  Picture p;
  p.Name = "P";
  p.Width = 3;
  p.Height = 2;
  p.Pixels = {1, 2, 3, 4, 5, 6};
  const Picture m = MirrorPicture(p);
  EXPECT_EQ(m.Pixels, (std::vector<std::uint32_t>{3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(m.Width, 3);
  EXPECT_EQ(m.Height, 2);
  EXPECT_EQ(m.Name, "P");
  EXPECT_EQ(MirrorPicture(m).Pixels, p.Pixels);
  // The quarters turn into each other.
  EXPECT_EQ(MirrorPicture(Must("PHASE8")).Pixels, Must("PHASE22").Pixels);
}

}  // namespace
