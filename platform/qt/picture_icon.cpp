#include "platform/qt/picture_icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// The sizes a tray icon offers to desktops that take ready pixmaps.
constexpr int TrayIconSizes[] = {16, 22, 24, 32, 48};

}  // namespace

QImage ImageOf(const Picture& picture) {
  QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < picture.Width; ++x) row[x] = picture.At(x, y);
  }
  return image;
}

namespace {

// A tray icon drawn from its picture at whatever size the desktop asks, by
// nearest neighbour, so that it stays crisp at every size and not only at
// the listed ones (which are what a desktop asking for ready pixmaps gets).
class PictureIconEngine final : public QIconEngine {
 public:
  explicit PictureIconEngine(const Picture* picture) {
    if (picture != nullptr && Whole(*picture)) picture_ = *picture;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const int side = std::min(rect.width(), rect.height());
    if (side <= 0) return;
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = Draw(static_cast<int>(side * ratio));
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side),
                        drawn);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    return Draw(std::min(size.width(), size.height()));
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int size : TrayIconSizes) sizes.append(QSize(size, size));
    return sizes;
  }
  QIconEngine* clone() const override { return new PictureIconEngine(*this); }
  QString key() const override { return QStringLiteral("SelvaraPicture"); }

 private:
  // No picture: a clear square still holds the icon's place and its input.
  QPixmap Draw(int side) const {
    if (side <= 0) return QPixmap();
    if (picture_.Width == 0) {
      QPixmap clear(side, side);
      clear.fill(Qt::transparent);
      return clear;
    }
    return QPixmap::fromImage(ImageOf(ScalePicture(picture_, side, side)));
  }

  Picture picture_;
};

}  // namespace

QIcon TrayIconOf(const Picture* picture) { return QIcon(new PictureIconEngine(picture)); }

}  // namespace platform
