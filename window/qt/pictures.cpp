// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vellatro {

// Draws the SVG at the resource path :/pictures/<name>.svg onto a transparent pixmap whose device
// pixels are size times the ratio. At 32 x 32 and ratio 2 the pixmap has 64 x 64 pixels, and the
// picture fills the logical 32 x 32 rectangle.
QPixmap Picture(const QString& name, QSize size, qreal devicePixelRatio) {
  QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
  if (!renderer.isValid()) return {};
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

QPixmap Picture(layout::Picture picture, QSize size, qreal devicePixelRatio) {
  const auto name = [picture] {
    switch (picture) {
      case layout::Picture::NoEntry:
        return QStringLiteral("divieto");
      case layout::Picture::NewNumbersBar:
        return QStringLiteral("nuovi");
      case layout::Picture::Butterfly:
        return QStringLiteral("farfalla");
      case layout::Picture::Hand:
        return QStringLiteral("mano");
      case layout::Picture::Italy:
        return QStringLiteral("italia");
    }
    return QString();
  };
  return Picture(name(), size, devicePixelRatio);
}

QIcon WindowIcon() {
  QIcon icon;
  // The sizes window managers ask for; others are scaled from the nearest.
  for (const int side : {16, 32, 48}) icon.addPixmap(Picture(QStringLiteral("cubes"), {side, side}));
  return icon;
}

QPoint HandHotSpot(QSize size) {
  // mano.svg is drawn on a 32 x 32 grid with the fingertip at (12, 1).
  constexpr int kGrid = 32;
  // Integer division truncates: at 48 x 48 the hot spot is (18, 1), and at 20 x 20 it is (7, 0).
  return {12 * size.width() / kGrid, 1 * size.height() / kGrid};
}

}  // namespace vellatro
