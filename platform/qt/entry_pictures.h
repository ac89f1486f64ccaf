// The pictures of menu entries, for a menu drawn here and for an exported one.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/desktop/resources.h"

namespace platform {

// A menu entry's picture as a menu draws it. The bitmaps are black line
// drawings on white: the white (and anything near it) becomes transparent and
// the drawing takes the colour glyph, so that it reads on the menu's own
// background, light or dark.
QImage EntryImageOf(const Picture& picture, QRgb glyph);

// The entry pictures, made once per picture and kept: the program loads its
// bitmaps anew for every menu (and, for an exported menu, every second), and
// a new icon each time would grow Qt's pixmap cache with every opening.
class EntryPictures {
 public:
  struct Made {
    QIcon Icon;      // for a menu drawn here
    QByteArray Png;  // for an exported menu
  };

  // Null for no picture or one with no pixels.
  const Made* Find(const Picture* picture);

 private:
  struct Key {
    int Width, Height;
    std::vector<std::uint32_t> Pixels;
    bool operator<(const Key& o) const {
      return std::tie(Width, Height, Pixels) < std::tie(o.Width, o.Height, o.Pixels);
    }
  };
  std::map<Key, Made> made_;
};

}  // namespace platform
