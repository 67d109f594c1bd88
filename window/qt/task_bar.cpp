// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt/task_bar.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vellatro {

namespace {

// The three names are asked for together: one round trip to the X server instead of three.
std::array<xcb_atom_t, 3> Atoms(xcb_connection_t* connection, const std::array<const char*, 3>& names) {
  std::array<xcb_intern_atom_cookie_t, 3> cookies{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  }
  std::array<xcb_atom_t, 3> atoms{};
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookies[i], nullptr), &std::free);
    atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  return atoms;
}

}  // namespace

void KeepOffTaskBar(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const auto [state, skipTaskBar, skipPager] =
      Atoms(connection, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  if (state == XCB_ATOM_NONE || skipTaskBar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) return;
  const std::array<xcb_atom_t, 2> skip{skipTaskBar, skipPager};
  // On an unmapped window the property itself is the request; Qt keeps what it finds there when it maps
  // the window and adds its own states.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(skip.size()), skip.data());
  xcb_flush(connection);
}

}  // namespace vellatro
