// Colours on the terminal: a 0xRRGGBB value as the nearest colour the
// terminal has. The 256-colour numbers are checked against the xterm
// palette's published values (16-231: the cube of levels 0, 95, 135, 175,
// 215, 255; 232-255: greys 8, 18, ..., 238).
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/terminal/palette.h"

namespace platform {
namespace {

TEST(NearestColour, OnTerminalsOfEachSize) {
  struct Case {
    std::uint32_t Rgb;
    int Colours;
    int Want;
  };
  const Case cases[] = {
      // Direct colour: the value itself, without its alpha.
      {0x123456, 1 << 24, 0x123456},
      {0xFF123456, 1 << 24, 0x123456},
      // 256 colours: colours of the cube as they stand.
      {0x000000, 256, 16},
      {0xFFFFFF, 256, 231},
      {0xFF0000, 256, 196},
      {0xFF00FF00, 256, 46},  // alpha ignored
      {0x5F8700, 256, 64},
      {0xAFD7FF, 256, 153},
      // ... and near them, each channel to its nearest level (a tie to the
      // upper one): 47 is still 0, 48 already 95; 114 is 95, 115 already 135.
      {0x2F00FF, 256, 21},
      {0x3000FF, 256, 57},
      {0x7200FF, 256, 57},
      {0x7300FF, 256, 93},
      // A dark red is nearer to a grey than to the cube's black or #5F0000.
      {0x300000, 256, 233},
      // Greys: the grey ramp where it is nearer than the cube.
      {0x808080, 256, 244},
      {0xEEEEEE, 256, 255},
      {0x080808, 256, 232},
      {0x767676, 256, 243},
      // A grey the cube has exactly stays in the cube.
      {0x878787, 256, 102},
      // 16 colours: the usual palette; the nearness weighs green most.
      {0xCD0000, 16, 1},
      {0xFF0000, 16, 9},
      {0x101010, 16, 0},
      {0x7F7F7F, 16, 8},
      {0xFFFFFF, 16, 15},
      {0x5C5CFF, 16, 12},
      // 8 colours: only the first eight.
      {0xFF0000, 8, 1},
      {0xFFFFFF, 8, 7},
      // Mid grey is nearer to cyan (#00CDCD) than to white (#E5E5E5) or
      // black under that weighing.
      {0x7F7F7F, 8, 6},
      {0x404040, 8, 0},
      {0x5C5CFF, 8, 4},
      // Fewer than 8 counts as 8; between 16 and 256 as 16.
      {0xFFFFFF, 2, 7},
      {0xFFFFFF, 88, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestColour(c.Rgb, c.Colours), c.Want)
        << std::hex << "#" << c.Rgb << std::dec << " on " << c.Colours << " colours";
  }
}

}  // namespace
}  // namespace platform
