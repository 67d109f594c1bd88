#pragma once
// The layout's twips as Qt rectangles. Turning them into pixels through the screen's logical resolution
// keeps the window's proportions on any screen.

#include <QRect>
#include <QtGlobal>

#include "window/layout.h"

namespace vellatro {

// Each edge rounded on its own, so that neighbours that touch in twips still touch in pixels.
inline QRect TwipsToPixels(const layout::Place& place, qreal dpiX, qreal dpiY) {
  const int x = layout::TwipsToPixels(place.left, dpiX);
  const int y = layout::TwipsToPixels(place.top, dpiY);
  return {x, y, layout::TwipsToPixels(place.left + place.width, dpiX) - x,
          layout::TwipsToPixels(place.top + place.height, dpiY) - y};
}

}  // namespace vellatro
