// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's pictures, drawn from our own SVGs compiled into the program.

#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include "window/layout.h"

namespace vellatro {

// The picture named name (cubes, divieto, nuovi, italia, farfalla, mano) at size in device-independent
// pixels, sharp on a screen with the given device pixel ratio. A null pixmap if there is no such picture.
QPixmap Picture(const QString& name, QSize size, qreal devicePixelRatio = 1.0);

// One of the window's pictures, as above.
QPixmap Picture(layout::Picture picture, QSize size, qreal devicePixelRatio = 1.0);

// The three cubes at the sizes window managers and task switchers ask for.
QIcon WindowIcon();

// The hand's hot spot, the tip of its index finger, for a hand drawn at size.
QPoint HandHotSpot(QSize size);

}  // namespace vellatro
