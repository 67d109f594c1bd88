/*
 * Appends the skip-taskbar and skip-pager states to a Qt window's _NET_WM_STATE property on X11.
 * Each atom name is interned with its own blocking round trip to the server. If the platform is
 * not X11, or any of the three names fails to intern, nothing is written.
 */
#include "window/task_bar.h"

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

// Waits for the server's reply; a failed request yields XCB_ATOM_NONE, and the reply is released
// with free, as xcb replies must be.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void KeepOffTaskBar(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
  const std::array<xcb_atom_t, 2> skip{Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                       Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE) return;
  // On an unmapped window the property itself is the request; Qt keeps what it finds there when it maps
  // the window and adds its own states.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(skip.size()), skip.data());
  // Sends the buffered request at once instead of leaving it for xcb's next flush.
  xcb_flush(connection);
}

}  // namespace vellatro
