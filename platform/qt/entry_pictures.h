// The pictures of menu entries, for a menu drawn here and for an exported one.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <map>

#include "platform/core/resources.h"

namespace platform {

// A menu entry's picture as a menu draws it. The bitmaps are black line
// drawings on white: the white (and anything near it) becomes transparent and
// the drawing takes the colour glyph, so that it reads on the menu's own
// background, light or dark.
QImage EntryImageOf(const Picture& picture, QRgb glyph);

// The entry pictures, made once per picture and kept: the program loads its
// bitmaps anew for every menu (and for every build of an exported menu), and
// a new icon each time would grow Qt's pixmap cache with every opening. A
// picture is known by its address: the core keeps every picture it hands to
// a surface for the program's life, unchanged.
class EntryPictures {
 public:
  struct Made {
    QIcon Icon;      // for a menu drawn here
    QByteArray Png;  // for an exported menu
  };

  // Null for no picture or one with no pixels.
  const Made* Find(const Picture* picture);

 private:
  std::map<const Picture*, Made> made_;
};

}  // namespace platform
