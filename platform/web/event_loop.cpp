// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/event_loop.h"

#include <emscripten.h>

namespace vellatro::web {

namespace {

// Suspends until the page's queue holds an event, then takes it off; the queue's waker resumes us.
EM_ASYNC_JS(int, TakeEvent, (int* fields), {
  const queue = Vellatro.queue;
  if (queue.events.length == 0) {
    await new Promise(function(resolve) { queue.wake = resolve; });
  }
  const event = queue.events.shift();
  HEAP32[(fields >> 2) + 0] = event.a || 0;
  HEAP32[(fields >> 2) + 1] = event.b || 0;
  HEAP32[(fields >> 2) + 2] = event.c || 0;
  return event.kind;
});

}  // namespace

void EventLoop::RunUntil(const std::function<bool()>& done) {
  while (!ended_ && !done()) {
    int fields[3] = {0, 0, 0};
    const int kind = TakeEvent(fields);
    if (handler_) handler_(Event{static_cast<EventKind>(kind), fields[0], fields[1], fields[2]});
  }
}

EventLoop& TheLoop() {
  static EventLoop loop;
  return loop;
}

}  // namespace vellatro::web
