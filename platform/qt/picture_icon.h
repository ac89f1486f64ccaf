// The program's pictures as Qt images and icons.
#pragma once

#include <QIcon>
#include <QImage>

#include "platform/core/resources.h"

namespace platform {

// The picture's pixels as they are, one to one.
QImage ImageOf(const Picture& picture);

// A tray icon drawn from the picture (copied) at whatever size the desktop
// asks, by nearest neighbour, so that the phase pictures stay crisp at every
// size. No picture, or one with no pixels: a clear square that still holds
// the icon's place.
QIcon TrayIconOf(const Picture* picture);

}  // namespace platform
