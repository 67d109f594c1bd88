// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/web_services.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/web/event_loop.h"
#include "platform/web/local_storage_store.h"

namespace vellatro::web {

namespace {

// Returns a box number that the page later reports back through WebDialogs::Closed; WaitFor uses
// it as the key into answers_.
EM_JS(int, OpenBox, (int kind, const char* prompt, const char* title),
      { return Vellatro.openBox(kind, UTF8ToString(prompt), UTF8ToString(title)); });

// allocateUTF8 allocates in the module's heap, so the caller owns the returned string and must
// free it, which Taken does.
EM_JS(char*, BoxText, (int box), {
  const text = Vellatro.takeBoxText(box);
  return allocateUTF8(text);
});

EM_JS(void, PlayWaveJs, (const char* name), { Vellatro.playSound(UTF8ToString(name)); });
EM_JS(void, EnableTimerJs, (), { Vellatro.enableTimer(); });
EM_JS(void, DisableTimerJs, (), { Vellatro.disableTimer(); });
EM_JS(double, TimerValueJs, (), { return Vellatro.timerValue(); });
EM_JS(char*, ShortDateJs, (), { return allocateUTF8(Vellatro.shortDate()); });
EM_JS(void, EndProgramJs, (), { Vellatro.endProgram(); });

// Copies the text and then frees it; a null pointer gives an empty string.
std::string Taken(char* text) {
  std::string copy = text != nullptr ? text : "";
  std::free(text);
  return copy;
}

}  // namespace

// While this box's loop runs, open_ counts it, so a box opened from inside another's wait makes
// open_ 2. If the loop stops because the program ended, answers_ has no entry and the box counts
// as not accepted.
bool WebDialogs::WaitFor(int box) {
  ++open_;
  TheLoop().RunUntil([this, box] { return answers_.count(box) != 0; });
  --open_;
  // count is checked before operator[], which would otherwise insert an entry for a box that never
  // answered.
  const bool accepted = answers_.count(box) != 0 && answers_[box];
  answers_.erase(box);
  if (closed_ && !TheLoop().Ended()) closed_(open_);
  return accepted;
}

void WebDialogs::MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) {
  if (TheLoop().Ended()) return;
  if (opening_) opening_();
  const int box = OpenBox(static_cast<int>(style == BoxStyle::Critical ? BoxKind::Critical : BoxKind::Plain),
                          prompt.c_str(), (title.empty() ? appTitle_ : title).c_str());
  WaitFor(box);
}

std::string WebDialogs::InputBox(const std::string& prompt) {
  if (TheLoop().Ended()) return {};
  if (opening_) opening_();
  const int box = OpenBox(static_cast<int>(BoxKind::Name), prompt.c_str(), appTitle_.c_str());
  const bool accepted = WaitFor(box);
  // The text is fetched and freed whether or not the box was accepted; only an accepted box
  // returns it.
  std::string text = Taken(BoxText(box));
  return accepted ? text : std::string();
}

void WebSound::PlayWave(const std::string& path) {
  // Only the name after the last slash or backslash reaches the page: "sounds\\win.wav" becomes
  // "win.wav".
  const std::size_t slash = path.find_last_of("/\\");
  PlayWaveJs((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
}

void WebTickTimer::Enable() { EnableTimerJs(); }
void WebTickTimer::Disable() { DisableTimerJs(); }
double WebTickTimer::Value() { return TimerValueJs(); }

std::string WebCalendar::ShortDate() { return Taken(ShortDateJs()); }

std::string WebFolders::RecordFolder() { return kRecordFolder; }

// A second call does nothing. The loop is marked ended before end_ runs, so a box that end_ tries
// to open returns at once.
void WebTerminator::EndProgram() {
  if (TheLoop().Ended()) return;
  TheLoop().End();
  if (end_) end_();
  EndProgramJs();
}

}  // namespace vellatro::web
