// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/web/web_window.h"

#include <emscripten.h>

namespace vellatro::web {

namespace {

// Each EM_JS function runs its body as JavaScript on the page's Vellatro object. Strings arrive as
// pointers into the program's memory and are copied by UTF8ToString during the call, so a
// temporary's c_str() only has to live until the call returns. Booleans cross as int and are
// turned back with != 0.
EM_JS(void, InsertJs, (int list, int index, const char* text),
      { Vellatro.view.insert(list, index, UTF8ToString(text)); });
EM_JS(void, RemoveJs, (int list, int index), { Vellatro.view.remove(list, index); });
EM_JS(void, CurrentJs, (int index), { Vellatro.view.current(index); });
EM_JS(void, TextJs, (int id, const char* text), { Vellatro.view.text(id, UTF8ToString(text)); });
EM_JS(void, OfferJs, (int shown), { Vellatro.view.offer(shown != 0); });
EM_JS(void, IconJs, (int icon, int visible), { Vellatro.view.icon(icon, visible != 0); });
EM_JS(void, IconsBackgroundJs, (), { Vellatro.view.iconsTakeWindowBackground(); });
EM_JS(void, AnnounceJs, (const char* text), { Vellatro.view.announce(UTF8ToString(text)); });
EM_JS(void, ShowJs, (), { Vellatro.view.show(); });
EM_JS(void, FocusNumbersJs, (), { Vellatro.view.focusNumbers(); });
EM_JS(void, DragStartedJs, (), { Vellatro.drag.started(); });
EM_JS(void, DragEndedJs, (), { Vellatro.drag.ended(); });

// A record text keeps the line ending it was stored with; the label shows the line alone.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

void WebWindow::Show() {
  ShowJs();
  FocusNumbersJs();
}

void WebWindow::Handle(const Event& event) {
  switch (event.kind) {
    case EventKind::Tick:
      game_->Tick();
      break;
    case EventKind::Press:
      // A press is ignored while a drag is already running or while any box is open. A drag starts
      // only if the game accepts the number.
      if (dragging_ || dialogs_.OpenCount() > 0) break;
      if (game_->BeginNumberDrag(event.a)) {
        dragging_ = true;
        DragStartedJs();
      }
      break;
    case EventKind::Drop:
      if (!dragging_) break;
      // The drag state and the page's drag end before the game handles the drop, because the drop
      // may open a box or end the program. A drop on Elsewhere just ends the drag.
      CancelDrag();
      if (event.a == static_cast<int>(DropTarget::Divisible)) game_->DropOnDivisible();
      if (event.a == static_cast<int>(DropTarget::NotDivisible)) game_->DropOnNotDivisible();
      // Focus returns to the number list after the drop, unless the drop ended the program.
      if (!TheLoop().Ended()) FocusNumbersJs();
      break;
    case EventKind::DragCancelled:
      CancelDrag();
      break;
    case EventKind::Key:
      if (dragging_ || dialogs_.OpenCount() > 0) break;
      // The low two bits of event.b become KeyStroke's two flags in order, and event.c is passed
      // through unchanged.
      game_->PressKey(static_cast<NumberKey>(event.a), event.c,
                      KeyStroke{(event.b & 1) != 0, (event.b & 2) != 0});
      if (!TheLoop().Ended()) FocusNumbersJs();
      break;
    case EventKind::Exit:
      if (dialogs_.OpenCount() == 0) game_->ExitGame();
      break;
    case EventKind::NewNumbers:
      if (dialogs_.OpenCount() == 0) game_->NewNumbers();
      break;
    case EventKind::BoxClosed:
      // The page's answer to a box goes back to the dialogs: a is passed as it is, and b is
      // reduced to a boolean.
      dialogs_.Closed(event.a, event.b != 0);
      break;
    case EventKind::LockGranted:
      keys_.Answered(event.a != 0);
      break;
  }
}

// Calling this again without a drag in progress does nothing, so DragEndedJs runs once per started
// drag.
void WebWindow::CancelDrag() {
  if (!dragging_) return;
  dragging_ = false;
  DragEndedJs();
}

void WebWindow::BoxOpening() { CancelDrag(); }

void WebWindow::BoxClosed(int stillOpen) {
  const GameState& state = game_->State();
  // Nothing happens until the last box has closed, or when the program has ended. After that, the
  // announcements held back while boxes were open are spoken in order.
  if (stillOpen > 0 || TheLoop().Ended()) return;
  for (const std::string& text : held_.TakeAll()) AnnounceJs(text.c_str());
  // Focus goes back to the number list only when the game state's recordDir is set.
  if (!state.recordDir.empty()) FocusNumbersJs();
}

void WebWindow::Ending() { CancelDrag(); }

void WebWindow::ItemInserted(ListId list, int index, const std::string& text) {
  InsertJs(static_cast<int>(list), index, text.c_str());
}

void WebWindow::ItemRemoved(ListId list, int index) { RemoveJs(static_cast<int>(list), index); }

void WebWindow::CurrentNumberChanged(int index) { CurrentJs(index); }

void WebWindow::TextChanged(TextId id, const std::string& text) {
  const bool record = id == TextId::RecordScore || id == TextId::RecordHolder;
  TextJs(static_cast<int>(id), (record ? FirstLine(text) : text).c_str());
}

void WebWindow::NewNumbersOfferChanged(bool shown) { OfferJs(shown ? 1 : 0); }

void WebWindow::IconVisibilityChanged(int icon, bool visible) { IconJs(icon, visible ? 1 : 0); }

void WebWindow::IconsTakeWindowBackground() { IconsBackgroundJs(); }

// The page centres the window in the viewport at every size.
void WebWindow::CenterWindow() {}

void WebWindow::Announce(AnnouncementKind kind, const std::string& text) {
  // A modal box makes the page behind it inert: a live region there would not be heard.
  if (dialogs_.OpenCount() > 0) {
    // Held announcements are replayed by BoxClosed once no box is left open.
    held_.Keep(kind, text);
    return;
  }
  AnnounceJs(text.c_str());
}

}  // namespace vellatro::web
