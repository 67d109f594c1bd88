// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window asks of Windows for screen readers and touch. The system's own services are found when
// first needed (platform/win32/system_function.h), so a game nobody reads aloud loads nothing more; where a
// Windows lacks one, the request does nothing. Tests put a recorder in its place: Wine runs no screen reader.

#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace vellatro::win32 {

class Access {
 public:
  virtual ~Access() = default;
  // The control's name and description for a screen reader, through MSAA's Dynamic Annotation; an empty
  // one leaves the control's own (a label's name is its text).
  virtual void Annotate(HWND control, const std::wstring& name, const std::wstring& description) = 0;
  // Something a screen reader should say now: UI Automation's notification event, raised on window.
  virtual void Announce(HWND window, const std::wstring& text) = 0;
  // A finger on the control neither pans nor scrolls it, so that it drags as a held mouse button does.
  virtual void TurnOffPanning(HWND control) = 0;
};

class SystemAccess final : public Access {
 public:
  SystemAccess() = default;
  SystemAccess(const SystemAccess&) = delete;
  SystemAccess& operator=(const SystemAccess&) = delete;
  ~SystemAccess() override;

  void Annotate(HWND control, const std::wstring& name, const std::wstring& description) override;
  void Announce(HWND window, const std::wstring& text) override;
  void TurnOffPanning(HWND control) override;

 private:
  bool comStarted_ = false;
  bool comUninitialize_ = false;
  IUnknown* propServices_ = nullptr;  // IAccPropServices
  std::vector<HWND> annotated_;
};

// The window property by which Windows' pen and touch service leaves a window alone: no right-click ring
// for a held finger, which then presses the button at once.
inline constexpr const wchar_t* kTabletPenServiceProperty = L"MicrosoftTabletPenServiceProperty";
inline constexpr DWORD kTabletDisablePressAndHold = 0x00000001;

// Turns press-and-hold off on window. RemovePressAndHoldSetting before the window goes: a window must take
// away the properties it was given.
void TurnOffPressAndHold(HWND window);
void RemovePressAndHoldSetting(HWND window);

}  // namespace vellatro::win32
