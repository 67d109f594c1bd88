#pragma once
// The layout is given in twips, 1/1440 inch. Turning them into pixels through the screen's logical
// resolution keeps the window's proportions on any screen: 15 twips make a pixel at 96 dpi.

#include <QRect>
#include <QtGlobal>

namespace vellatro {

inline constexpr int kTwipsPerInch = 1440;

// Rounded to the nearest pixel.
inline int TwipsToPixels(int twips, qreal dpi) { return qRound(twips * dpi / kTwipsPerInch); }

// A rectangle given in twips, each edge rounded on its own so that neighbours that touch in twips still
// touch in pixels.
inline QRect TwipsToPixels(int left, int top, int width, int height, qreal dpiX, qreal dpiY) {
  const int x = TwipsToPixels(left, dpiX);
  const int y = TwipsToPixels(top, dpiY);
  return {x, y, TwipsToPixels(left + width, dpiX) - x, TwipsToPixels(top + height, dpiY) - y};
}

}  // namespace vellatro
