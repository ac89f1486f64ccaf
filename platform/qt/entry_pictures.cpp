#include "platform/qt/entry_pictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The colour of the drawing in an exported menu, whose background the host
// chooses: a grey with a contrast of at least 3:1 against white and light
// menus (3.4:1 on #FFFFFF) as against dark ones (4.2:1 on #2B2B2B, 3.6:1 on
// #383838).
constexpr QRgb ExportedGlyph = 0xFF8C8C8Cu;

}  // namespace

// A menu entry's picture as a menu draws it. The bitmaps are black line
// drawings on white: the white (and anything near it) becomes transparent and
// the drawing takes the colour glyph, so that it reads on the menu's own
// background, light or dark.
QImage EntryImageOf(const Picture& picture, QRgb glyph) {
  const int w = picture.Width;
  const int h = picture.Height;
  auto lightness = [](std::uint32_t argb) {
    return (299 * ((argb >> 16) & 0xFF) + 587 * ((argb >> 8) & 0xFF) + 114 * (argb & 0xFF)) / 1000;
  };
  std::vector<std::uint32_t> out(picture.Pixels.size(), 0);
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
    const std::uint32_t argb = picture.Pixels[i];
    if ((argb >> 24) == 0 || lightness(argb) >= 192) continue;
    out[i] = (argb & 0xFF000000u) | (glyph & 0x00FFFFFFu);
  }
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    std::memcpy(image.scanLine(y), &out[static_cast<std::size_t>(y * w)], static_cast<std::size_t>(w) * 4);
  return image;
}

const EntryPictures::Made* EntryPictures::Find(const Picture* picture) {
  if (picture == nullptr || !Whole(*picture)) return nullptr;
  auto it = made_.find(picture);
  if (it != made_.end()) return &it->second;
  // In a menu drawn here the drawing takes the menu's text colour.
  const QRgb text = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText).rgba();
  Made made{QIcon(QPixmap::fromImage(EntryImageOf(*picture, text))), QByteArray()};
  QBuffer buffer(&made.Png);
  buffer.open(QIODevice::WriteOnly);
  EntryImageOf(*picture, ExportedGlyph).save(&buffer, "PNG");
  return &made_.emplace(picture, std::move(made)).first->second;
}

}  // namespace platform
