// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace vellatro {

// Asks the window manager to leave window out of the task bar and the pager (_NET_WM_STATE_SKIP_TASKBAR
// and _NET_WM_STATE_SKIP_PAGER) while it stays an ordinary main window; Qt::Tool would do it too, but it
// also makes a utility window that some window managers give no focus or title bar buttons.
// Call it before the window is mapped; it does nothing on platforms other than X11.
void KeepOffTaskBar(QWidget& window);

}  // namespace vellatro
