// Writes the program icon as PNG files for the desktop's icon theme: the
// disc of the embedded MAINICON picture drawn afresh at each size asked for,
// not blown up, in the picture's two colours with hard edges (a palette PNG
// with a transparency chunk).
//
// make_icons OUTPUT_FOLDER SIZE...
//   writes OUTPUT_FOLDER/<SIZE>x<SIZE>/apps/selvara.png for each SIZE.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

void PutU32(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value >> 24));
  out.push_back(static_cast<unsigned char>(value >> 16));
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value));
}

// One PNG chunk: length, type, data, and the CRC of type and data.
void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

// The picture as an 8-bit palette PNG; false when it has more than 256
// colours or zlib fails.
bool EncodePng(const platform::Picture& picture, Bytes* png) {
  // The palette in order of first appearance, alpha included.
  std::vector<std::uint32_t> palette;
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(picture.Height) * static_cast<std::size_t>(picture.Width + 1));
  for (int y = 0; y < picture.Height; ++y) {
    raw.push_back(0);  // filter type None for each row
    for (int x = 0; x < picture.Width; ++x) {
      const std::uint32_t argb = picture.At(x, y);
      std::size_t index = 0;
      while (index < palette.size() && palette[index] != argb) ++index;
      if (index == palette.size()) {
        if (palette.size() == 256) return false;
        palette.push_back(argb);
      }
      raw.push_back(static_cast<unsigned char>(index));
    }
  }

  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return false;
  packed.resize(packedSize);

  Bytes header;
  PutU32(header, static_cast<std::uint32_t>(picture.Width));
  PutU32(header, static_cast<std::uint32_t>(picture.Height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // depth 8, palette, deflate, adaptive filters, no interlace
  Bytes colours;
  Bytes alphas;
  for (std::uint32_t argb : palette) {
    colours.push_back(static_cast<unsigned char>(argb >> 16));
    colours.push_back(static_cast<unsigned char>(argb >> 8));
    colours.push_back(static_cast<unsigned char>(argb));
    alphas.push_back(static_cast<unsigned char>(argb >> 24));
  }

  png->assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  PutChunk(*png, "IHDR", header);
  PutChunk(*png, "PLTE", colours);
  PutChunk(*png, "tRNS", alphas);
  PutChunk(*png, "IDAT", packed);
  PutChunk(*png, "IEND", Bytes{});
  return true;
}

// MAINICON's disc drawn at side x side pixels, the way the pictures are
// drawn: a transparent margin of one pixel in 32 (at least one), a disc of
// the pixels whose centre lies within 0.2 pixel less than half the width
// left, and its left half lit. At 32 pixels this is MAINICON itself, at 16
// the disc of the phase icons; the colours are the picture's own, lit and
// dark read from its left and right halves.
platform::Picture DrawMainIcon(const platform::Picture& icon, int side) {
  const std::uint32_t clear = icon.At(0, 0);
  const std::uint32_t lit = icon.At(icon.Width / 4, icon.Height / 2);
  const std::uint32_t dark = icon.At(icon.Width * 3 / 4, icon.Height / 2);
  const int margin = std::max(1, static_cast<int>(std::lround(side / 32.0)));
  const double centre = side / 2.0;
  const double radius = (side - 2 * margin) / 2.0 - 0.2;
  platform::Picture out;
  out.Name = icon.Name;
  out.Width = side;
  out.Height = side;
  out.Pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), clear);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double u = x + 0.5 - centre, v = y + 0.5 - centre;
      if (u * u + v * v > radius * radius) continue;
      out.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
          u < 0 ? lit : dark;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  const platform::Picture* icon = platform::FindPicture("MAINICON");
  if (icon == nullptr) {
    std::fprintf(stderr, "make_icons: the MAINICON picture is not embedded\n");
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 1 || size > 4096) {
      std::fprintf(stderr, "make_icons: '%s' is not a size in pixels\n", argv[i]);
      return 2;
    }
    const int n = static_cast<int>(size);
    Bytes png;
    if (!EncodePng(DrawMainIcon(*icon, n), &png)) {
      std::fprintf(stderr, "make_icons: cannot encode the %dx%d icon\n", n, n);
      return 1;
    }
    const std::filesystem::path target = folder / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
    std::error_code error;
    std::filesystem::create_directories(target, error);
    std::ofstream file(target / "selvara.png", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    if (!file) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", (target / "selvara.png").c_str());
      return 1;
    }
  }
  return 0;
}
