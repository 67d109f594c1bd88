// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/access_win32.h"

#include <ole2.h>
#include <oleacc.h>

#include "platform/win32/system_function.h"

namespace vellatro::win32 {

namespace {

// Our own copies of the identifiers, so that nothing links oleacc or uuid for them.
constexpr GUID kAccPropServicesClass{
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
// Passed to CoCreateInstance as the interface to obtain.
constexpr GUID kAccPropServicesInterface{
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// The two annotation property ids, set by Annotate and cleared together by the destructor.
constexpr GUID kAccName{0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
constexpr GUID kAccDescription{0x4d48dfe4, 0xbd3f, 0x491f, {0xa6, 0x48, 0x49, 0x2d, 0x6f, 0x20, 0xc5, 0x88}};

using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);
using SysFreeStringFn = void(WINAPI*)(BSTR);
using SetGestureConfigFn = BOOL(WINAPI*)(HWND, DWORD, UINT, GESTURECONFIG*, UINT);

// UI Automation's notification event, Windows 10 1709 and later; mingw-w64's headers lack it. The
// provider is an IRawElementProviderSimple, used here only through IUnknown.
enum : int { kNotificationKindActionCompleted = 2 };
// Passed to UiaRaiseNotificationEvent as the kind and processing arguments.
enum : int { kNotificationProcessingImportantAll = 0 };
using UiaHostProviderFromHwndFn = HRESULT(WINAPI*)(HWND, IUnknown**);
using UiaRaiseNotificationEventFn = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);
using UiaClientsAreListeningFn = BOOL(WINAPI*)();

// propServices_ is only ever set from a pointer created for the IAccPropServices interface, so
// this cast recovers it.
IAccPropServices* PropServices(IUnknown* unknown) { return static_cast<IAccPropServices*>(unknown); }

}  // namespace

// Clears both properties on every control Annotate recorded, then releases the services. It calls
// CoUninitialize only when Annotate's CoInitializeEx succeeded, S_FALSE included, so each
// successful start is balanced once.
SystemAccess::~SystemAccess() {
  if (propServices_ != nullptr) {
    // Annotations outlive their windows in the annotation store unless cleared.
    const MSAAPROPID properties[] = {kAccName, kAccDescription};
    // A control annotated twice is listed twice and cleared twice.
    for (const HWND control : annotated_) {
      PropServices(propServices_)->ClearHwndProps(control, OBJID_CLIENT, CHILDID_SELF, properties, 2);
    }
    propServices_->Release();
  }
  if (comUninitialize_) {
    static const auto uninitialize = SystemFunction<CoUninitializeFn>(L"ole32.dll", "CoUninitialize");
    if (uninitialize != nullptr) uninitialize();
  }
}

// COM and the property services are set up on the first call only. comStarted_ is set before any
// step can fail, so a failed setup is never retried, and later calls stop at the null check.
void SystemAccess::Annotate(HWND control, const std::wstring& name, const std::wstring& description) {
  if (!comStarted_) {
    comStarted_ = true;
    static const auto initialize = SystemFunction<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
    static const auto create = SystemFunction<CoCreateInstanceFn>(L"ole32.dll", "CoCreateInstance");
    if (initialize == nullptr || create == nullptr) return;
    // S_FALSE: already started on this thread, and counted again.
    const HRESULT started = initialize(nullptr, COINIT_APARTMENTTHREADED);
    // Records that a matching CoUninitialize is owed by the destructor.
    comUninitialize_ = SUCCEEDED(started);
    void* services = nullptr;
    if (SUCCEEDED(create(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface,
                         &services))) {
      propServices_ = static_cast<IAccPropServices*>(services);
    }
  }
  if (propServices_ == nullptr) return;
  IAccPropServices* services = PropServices(propServices_);
  if (!name.empty()) services->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, kAccName, name.c_str());
  if (!description.empty())
    services->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, kAccDescription, description.c_str());
  // The control is recorded even when both strings were empty.
  annotated_.push_back(control);
}

// Each system function is looked up once per process through the statics. When
// UiaClientsAreListening is missing the notification is still raised.
void SystemAccess::Announce(HWND window, const std::wstring& text) {
  static const auto listening =
      SystemFunction<UiaClientsAreListeningFn>(L"uiautomationcore.dll", "UiaClientsAreListening");
  static const auto hostProvider =
      SystemFunction<UiaHostProviderFromHwndFn>(L"uiautomationcore.dll", "UiaHostProviderFromHwnd");
  static const auto raise =
      SystemFunction<UiaRaiseNotificationEventFn>(L"uiautomationcore.dll", "UiaRaiseNotificationEvent");
  static const auto allocString = SystemFunction<SysAllocStringFn>(L"oleaut32.dll", "SysAllocString");
  static const auto freeString = SystemFunction<SysFreeStringFn>(L"oleaut32.dll", "SysFreeString");
  if (hostProvider == nullptr || raise == nullptr || allocString == nullptr || freeString == nullptr) return;
  // Nobody listens when no screen reader runs: then nothing is built.
  if (listening != nullptr && listening() == FALSE) return;
  IUnknown* provider = nullptr;
  if (FAILED(hostProvider(window, &provider)) || provider == nullptr) return;
  const BSTR said = allocString(text.c_str());
  const BSTR activity = allocString(L"Vellatro");
  // If either string failed to allocate nothing is raised, but both are still freed.
  if (said != nullptr && activity != nullptr)
    raise(provider, kNotificationKindActionCompleted, kNotificationProcessingImportantAll, said, activity);
  freeString(said);
  freeString(activity);
  // Balances the reference that UiaHostProviderFromHwnd handed out.
  provider->Release();
}

// One GESTURECONFIG for GID_PAN with nothing wanted and GC_PAN blocked; the last argument is the
// size of that one entry.
void SystemAccess::TurnOffPanning(HWND control) {
  static const auto setGestureConfig = SystemFunction<SetGestureConfigFn>(L"user32.dll", "SetGestureConfig");
  if (setGestureConfig == nullptr) return;
  GESTURECONFIG pan{GID_PAN, 0, GC_PAN};
  setGestureConfig(control, 0, 1, &pan, sizeof(pan));
}

// The flag is stored as the property's handle value.
void TurnOffPressAndHold(HWND window) {
  SetPropW(window, kTabletPenServiceProperty,
           reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(kTabletDisablePressAndHold)));
}

// Pairs with TurnOffPressAndHold; it must run while the window still exists.
void RemovePressAndHoldSetting(HWND window) { RemovePropW(window, kTabletPenServiceProperty); }

}  // namespace vellatro::win32
