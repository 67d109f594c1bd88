// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt services on their own: boxes, folders, the sound files' places and contents, the sounds heard,
// the tick timer and ending the program from inside a modal box.

#include <QObject>

namespace vellatro {

class QtServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxHasTheStyleAndTitleAsked_data();
  void messageBoxHasTheStyleAndTitleAsked();
  void messageBoxIsWideEnoughForItsTitle_data();
  void messageBoxIsWideEnoughForItsTitle();
  void inputBoxReturnsWhatWasTyped_data();
  void inputBoxReturnsWhatWasTyped();
  void endProgramFromInsideABoxEndsTheEventLoop();
  void endProgramBeforeTheEventLoopClosesTheBox();
  void recordFolderFollowsXdgDataHome_data();
  void recordFolderFollowsXdgDataHome();
  void appFolderIsWhereTheProgramIs();
  void screenNameIsOnePerScreen_data();
  void screenNameIsOnePerScreen();
  void waveIsFoundBesideTheProgramOrWhereItIsInstalled_data();
  void waveIsFoundBesideTheProgramOrWhereItIsInstalled();
  void waveIsReadFromItsBytes_data();
  void waveIsReadFromItsBytes();
  void notAWaveIsRefused_data();
  void notAWaveIsRefused();
  void gameWavesAreReadable();
  void tickTimerFiresEvery999MillisecondsOnlyWhileEnabled();
  void tickTimerFiresWhileABoxIsOpen();
  void withoutItsModuleTheGamePlaysSilent();
  // Last: it points this program's sound at a server of its own, gone when the test ends.
  void soundsAreHeardWholeEveryTimeOneAtATime();
};

}  // namespace vellatro
