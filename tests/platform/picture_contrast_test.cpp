// The Moon pictures as the program embeds them, shown on a light and on a
// dark panel: WCAG 2.x non-text contrast (relative luminance of linearised
// sRGB, ratio (L1 + 0.05) / (L2 + 0.05)) of the disc's outline against the
// panel, and of the lit part against the dark one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/resources.h"

namespace {

using platform::FindPicture;
using platform::Picture;

constexpr double MinContrast = 3.0;

struct Panel {
  const char* Name;
  std::uint32_t Colour;  // 0xRRGGBB
};
constexpr Panel Panels[] = {{"light panel #EEEEEE", 0xEEEEEEu}, {"dark panel #2B2B2B", 0x2B2B2Bu}};

double Linear(unsigned channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(std::uint32_t rgb) {
  return 0.2126 * Linear((rgb >> 16) & 0xFF) + 0.7152 * Linear((rgb >> 8) & 0xFF) + 0.0722 * Linear(rgb & 0xFF);
}

double Contrast(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel over the panel: alpha blending of each 8-bit channel.
std::uint32_t Over(std::uint32_t argb, std::uint32_t panel) {
  const unsigned alpha = argb >> 24;
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const unsigned fg = (argb >> shift) & 0xFF, bg = (panel >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>((fg * alpha + bg * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

bool Opaque(const Picture& p, int x, int y) {
  return x >= 0 && y >= 0 && x < p.Width && y < p.Height && (p.At(x, y) >> 24) != 0;
}

// The disc's outermost ring: its pixels that share an edge with a
// transparent pixel or with the picture's border.
std::vector<std::pair<int, int>> OuterRing(const Picture& p) {
  std::vector<std::pair<int, int>> ring;
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      if (!Opaque(p, x, y)) continue;
      if (!Opaque(p, x + 1, y) || !Opaque(p, x - 1, y) || !Opaque(p, x, y + 1) || !Opaque(p, x, y - 1))
        ring.push_back({x, y});
    }
  }
  return ring;
}

std::vector<std::string> MoonPictures() {
  std::vector<std::string> names = {"MAINICON"};
  for (int n = 1; n <= 28; ++n) names.push_back("PHASE" + std::to_string(n));
  return names;
}

// The ratios the published WCAG examples give, so that the luminance above is
// the standard one: black on white, and the greys that just pass (#767676)
// and just fail (#777777) 4.5:1 on white.
TEST(PictureContrast, LuminanceAsPublished) {
  struct Case {
    std::uint32_t A, B;
    double Ratio;
  };
  const Case cases[] = {{0x000000u, 0xFFFFFFu, 21.0},
                        {0x767676u, 0xFFFFFFu, 4.54},
                        {0x777777u, 0xFFFFFFu, 4.48},
                        {0xFFFFFFu, 0xFFFFFFu, 1.0}};
  for (const Case& c : cases) EXPECT_NEAR(Contrast(c.A, c.B), c.Ratio, 0.005) << std::hex << c.A << " on " << c.B;
  EXPECT_EQ(Over(0xFF123456u, 0xEEEEEEu), 0x123456u);
  EXPECT_EQ(Over(0x00123456u, 0xEEEEEEu), 0xEEEEEEu);
}

// At least half of every picture's outline stands out 3:1 from each panel,
// so that no phase vanishes into the panel it sits on.
TEST(PictureContrast, OutlineStandsOutOnLightAndDarkPanels) {
  for (const Panel& panel : Panels) {
    double worst = 2.0;
    std::string worstName;
    for (const std::string& name : MoonPictures()) {
      const Picture* p = FindPicture(name);
      ASSERT_NE(p, nullptr) << name;
      const auto ring = OuterRing(*p);
      ASSERT_FALSE(ring.empty()) << name;
      int standing = 0;
      std::ostringstream low;
      for (auto [x, y] : ring) {
        const double ratio = Contrast(Over(p->At(x, y), panel.Colour), panel.Colour);
        if (ratio >= MinContrast) {
          ++standing;
        } else if (low.tellp() < 80) {
          low << " (" << x << "," << y << ") " << ratio << ":1";
        }
      }
      const double share = static_cast<double>(standing) / static_cast<double>(ring.size());
      EXPECT_GE(2 * standing, static_cast<int>(ring.size()))
          << name << " on the " << panel.Name << ": " << standing << " of " << ring.size()
          << " outline pixels stand out 3:1; low:" << low.str();
      if (share < worst) {
        worst = share;
        worstName = name;
      }
    }
    std::printf("%s: lowest share of the outline at 3:1 or more %.3f (%s)\n", panel.Name, worst, worstName.c_str());
  }
}

// The lit part and the dark part tell apart at 3:1, in every picture and
// across them: the pictures share one dark and one lit colour.
TEST(PictureContrast, LitAndDarkTellApart) {
  std::set<std::uint32_t> colours;
  for (const std::string& name : MoonPictures()) {
    const Picture* p = FindPicture(name);
    ASSERT_NE(p, nullptr) << name;
    for (std::uint32_t pixel : p->Pixels) {
      const unsigned alpha = pixel >> 24;
      EXPECT_TRUE(alpha == 0 || alpha == 255) << name << " has a part-transparent pixel " << std::hex << pixel;
      if (alpha != 0) colours.insert(pixel & 0xFFFFFFu);
    }
  }
  ASSERT_EQ(colours.size(), 2u) << "the Moon pictures do not share two colours";
  const double ratio = Contrast(*colours.begin(), *colours.rbegin());
  EXPECT_GE(ratio, MinContrast) << std::hex << *colours.begin() << " against " << *colours.rbegin();
  std::printf("lit against dark %.2f:1\n", ratio);
}

}  // namespace
