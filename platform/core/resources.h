// The program's embedded resources: pictures kept as XPM text in resources/
// and compiled into the program, found by name ("PHASE8", "MOON").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A picture: Width x Height pixels, row by row from the top, each 0xAARRGGBB
// (alpha 0 is transparent).
struct Picture {
  std::string Name;
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// Whether the picture has pixels and as many of them as its size says;
// any other is drawn as no picture.
bool Whole(const Picture& picture);

// The embedded picture of that name, or null.
const Picture* FindPicture(const std::string& name);

// Reads an XPM text (one character per pixel or more, colours as #RRGGBB or
// None). False when the text is not such an image.
bool ParseXpm(const std::string& text, Picture* picture);

// The picture scaled to width x height by nearest neighbour: no new colours,
// transparency kept.
Picture ScalePicture(const Picture& picture, int width, int height);

// The picture mirrored left to right.
Picture MirrorPicture(const Picture& picture);

// The names of all embedded pictures.
std::vector<std::string> PictureNames();

}  // namespace platform
