// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's window: what the game tells it goes to the page's JavaScript (window/web/page/), which built the
// controls from window/layout.h's table before the program started; what the page queues comes back here,
// one event at a time, from the event loop.

#include "core/game.h"
#include "core/game_view.h"
#include "platform/web/event_loop.h"
#include "platform/web/local_storage_store.h"
#include "platform/web/web_services.h"
#include "window/held_announcements.h"

namespace vellatro::web {

class WebWindow final : public GameView {
 public:
  WebWindow(WebDialogs& dialogs, LocalStorageKeys& keys) : dialogs_(dialogs), keys_(keys) {}

  void Attach(Game& game) { game_ = &game; }
  // Start-up is over: the window shows, and the keys go to the number list.
  void Show();
  void Handle(const Event& event);

  // A box is about to open / has closed, stillOpen still being open.
  void BoxOpening();
  void BoxClosed(int stillOpen);
  void Ending();

  void ItemInserted(ListId list, int index, const std::string& text) override;
  void ItemRemoved(ListId list, int index) override;
  void CurrentNumberChanged(int index) override;
  void TextChanged(TextId id, const std::string& text) override;
  void NewNumbersOfferChanged(bool shown) override;
  void IconVisibilityChanged(int icon, bool visible) override;
  void IconsTakeWindowBackground() override;
  void CenterWindow() override;
  void Announce(AnnouncementKind kind, const std::string& text) override;

 private:
  void CancelDrag();

  WebDialogs& dialogs_;
  LocalStorageKeys& keys_;
  Game* game_ = nullptr;
  HeldAnnouncements held_;
  bool dragging_ = false;
};

}  // namespace vellatro::web
