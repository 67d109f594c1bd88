// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt window against the design, on a real X screen whose Xft.dpi is the one the test is run for
// (VELLATRO_TEST_DPI, 96 by default): places in the screen's pixels, texts, colours, fonts, frames, the
// window's frame and place, the status bar, and pictures drawn for the screen rather than stretched.
// Qt turns Xft.dpi into a device pixel ratio, so the window's pixels are its geometry times that ratio.

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QTemporaryDir>
#include <memory>

#include "tests/qt/window_rig.h"

namespace vellatro {

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void controlsStandWhereTheDesignPutsThem_data();
  void controlsStandWhereTheDesignPutsThem();
  void controlsHaveTheirFontsFramesAndAlignment_data();
  void controlsHaveTheirFontsFramesAndAlignment();
  void controlsCarryTheirDesignTexts_data();
  void controlsCarryTheirDesignTexts();
  void controlsShowTheirColours_data();
  void controlsShowTheirColours();
  void noTextIsCut();
  void windowHasItsFrameSizeAndPlace();
  void windowStaysOffTheTaskBarWithACloseButtonAlone();
  void statusBarHasTheTimeAndTheHelp();
  void exitButtonHasItsTooltipAndAltX();
  void creditsMenuShowsItsWholeText();
  void picturesAreDrawnForTheScreen();

 protected:
  FrmMain& Window() { return rig_->window; }
  template <class T = QWidget>
  T* Control(const QString& name) {
    return Window().findChild<T*>(name);
  }
  void Start();
  double Ratio() { return Window().devicePixelRatioF(); }
  // Where a control lies in its parent, in the screen's pixels.
  QRectF ScreenPixels(const QWidget& control) {
    const QRect place = control.geometry();
    return {place.x() * Ratio(), place.y() * Ratio(), place.width() * Ratio(), place.height() * Ratio()};
  }
  static QImage Shot(QWidget& control) { return control.grab().toImage(); }

  double dpi_ = 96;
  std::unique_ptr<QTemporaryDir> dataHome_;
  std::unique_ptr<Rig> rig_;
};

}  // namespace vellatro
