// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's one event loop. JavaScript handlers only queue events (a tick, a press, a key, a box closed);
// this loop takes them off one by one and hands them to the window. A box's wait is this same loop run until
// the box closes, suspended by Asyncify while the queue is empty, so nothing runs while the game is idle.
// JavaScript never calls into the program while it is suspended: a call then would abandon the waiting
// stack.

#include <functional>
#include <string>

namespace vellatro::web {

// The page's script knows the codes here, and the list and text ids, by the names window/web/gen_tables.cpp
// writes into its tables.
enum class EventKind {
  Tick = 0,
  Press = 1,       // a press on the number list: a = the item under the pointer, -1 for none
  Drop = 2,        // a drag released: a = the DropTarget under it
  Key = 3,         // a = NumberKey, b = 1 modified, 2 repeated, c = rows the number list shows
  Exit = 4,        // the Exit button or Alt+X
  NewNumbers = 5,  // the "Nuovi numeri" button
  BoxClosed = 6,   // a = the box's number, b = 1 when accepted (OK)
  LockGranted = 7,
  DragCancelled = 8,
};

// Where a drag was released.
enum class DropTarget { Elsewhere = 0, Divisible = 1, NotDivisible = 2 };
// What kind of box the program asks the page to open: OK alone, OK with the critical sign, or the name box.
enum class BoxKind { Plain = 0, Critical = 1, Name = 2 };

struct Event {
  EventKind kind;
  int a = 0;
  int b = 0;
  int c = 0;
};

class EventLoop {
 public:
  using Handler = std::function<void(const Event&)>;

  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  // Dispatches events until done() holds or the program has ended.
  void RunUntil(const std::function<bool()>& done);
  // Seen by every loop, nested ones included: each returns after the event it is dispatching.
  void End() { ended_ = true; }
  bool Ended() const { return ended_; }

 private:
  Handler handler_;
  bool ended_ = false;
};

EventLoop& TheLoop();

}  // namespace vellatro::web
