// Colours: a 0xRRGGBB value as the nearest colour the terminal has.
#include "platform/terminal/palette.h"

#include <algorithm>

namespace platform {

namespace {

// A squared distance is enough, as results are only compared. The largest, black to white, is 9 *
// 255 * 255 = 585225, well within int.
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

}  // namespace

int NearestColour(std::uint32_t rgb, int colours) {
  rgb &= 0xFFFFFFu;
  if (colours >= 0x1000000) return static_cast<int>(rgb);
  if (colours >= 256) {
    // The 6 x 6 x 6 cube from 16 and the 24 greys from 232.
    constexpr int Level[6] = {0, 95, 135, 175, 215, 255};
    // The limits lie about halfway between neighbouring levels: 114 gives 1 (95), 115 gives 2
    // (135), and 155 gives (155 - 35) / 40 = 3 (175).
    auto step = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
    const int r = step(static_cast<int>((rgb >> 16) & 0xFF));
    const int g = step(static_cast<int>((rgb >> 8) & 0xFF));
    const int b = step(static_cast<int>(rgb & 0xFF));
    const std::uint32_t cube = static_cast<std::uint32_t>(Level[r] << 16 | Level[g] << 8 | Level[b]);
    const int mean = static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
    // Grey k has the level 8 + 10 * k: a mean of 128 gives 12, which is exactly 128. The clamp
    // holds a mean of 255 at 23, level 238.
    const int grey = std::clamp((mean - 3) / 10, 0, 23);
    const std::uint32_t greyLevel = static_cast<std::uint32_t>(8 + 10 * grey) * 0x010101u;
    // A tie goes to the cube. White is exact there, so 0xFFFFFF gives 16 + 180 + 30 + 5 = 231.
    return Distance(rgb, greyLevel) < Distance(rgb, cube) ? 232 + grey : 16 + 36 * r + 6 * g + b;
  }
  const int n = colours >= 16 ? 16 : 8;
  int best = 0;
  // The strict comparison keeps the lower number when two colours are equally near.
  for (int i = 1; i < n; ++i)
    if (Distance(rgb, BasicPalette[i]) < Distance(rgb, BasicPalette[best])) best = i;
  return best;
}

}  // namespace platform
