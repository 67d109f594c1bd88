// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout's twips as Qt rectangles. Turning them into pixels through the screen's logical resolution
// keeps the window's proportions on any screen.

#include <QRect>
#include <QtGlobal>

#include "window/layout.h"

namespace vellatro {

inline QRect TwipsToPixels(const layout::Place& place, qreal dpiX, qreal dpiY) {
  const layout::Pixels pixels = layout::PlaceInPixels(place, dpiX, dpiY);
  return {pixels.left, pixels.top, pixels.width, pixels.height};
}

}  // namespace vellatro
