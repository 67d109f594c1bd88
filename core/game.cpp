// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/numbers.h"
#include "core/texts.h"
#include "records/record_store.h"

namespace vellatro {

namespace {

constexpr int kFirstButterfly = 1;
constexpr int kLastButterfly = 10;

// floor(scale * r + offset) for a draw r in [0, 1), as a 16-bit integer.
std::int16_t WholePart(float r, double scale, double offset) {
  return static_cast<std::int16_t>(std::floor(scale * static_cast<double>(r) + offset));
}

char Separator() { return static_cast<char>(std::filesystem::path::preferred_separator); }

// "1 punto", "-1 punto", "3 punti".
std::string Points(const std::string& scoreText) {
  const bool one = scoreText == "1" || scoreText == "-1";
  return scoreText + (one ? " punto" : " punti");
}

}  // namespace

std::string RightMoveAnnouncement(const std::string& scoreText) {
  return "Giusto, ora hai " + Points(scoreText);
}

std::string WrongMoveAnnouncement(const std::string& scoreText) { return "Ora hai " + Points(scoreText); }

std::string TimeLeftAnnouncement(int hours, int minutes, int seconds) {
  if (hours != 0) return {};
  if (minutes > 0 && seconds == 0) {
    return minutes == 1 ? "Manca 1 minuto" : "Mancano " + std::to_string(minutes) + " minuti";
  }
  if (minutes == 0 && (seconds == 30 || seconds == 10))
    return "Mancano " + std::to_string(seconds) + " secondi";
  return {};
}

Game::Game(Services services, GameView& view) : services_(services), view_(view) {}

std::string Game::ClockText() const {
  return TwoDigits(state_.hours) + ":" + TwoDigits(state_.minutes) + ":" +
         TwoDigits(static_cast<long long>(state_.seconds));
}

void Game::StartCountdown() {
  services_.timer.Enable();
  state_.hours = 0;
  state_.minutes = kGameMinutes;
  state_.seconds = 0.0F;
  state_.remainingSeconds = static_cast<std::int16_t>(
      std::nearbyint(state_.hours * 3600 + state_.minutes * 60 + static_cast<double>(state_.seconds)));
  SetText(TextId::Clock, state_.clockText, ClockText());
}

void Game::NewNumbers() {
  if (Ended() || state_.exiting) return;
  state_.batchLimit = WholePart(services_.random.Draw(), 100.0, 30.0);
  state_.batchStep = WholePart(services_.random.Draw(), 7.0, 1.0);
  std::vector<std::string> batch;
  for (int n = 500; n >= 401; n -= state_.batchStep) batch.push_back(NumberText(n));
  for (int n = 400; n >= 301; n -= 7) batch.push_back(NumberText(n));
  for (int n = 200; n <= 300; n += 5) batch.push_back(NumberText(n));
  for (int n = state_.batchStep; n <= state_.batchLimit; n += state_.batchStep) {
    batch.push_back(NumberText(n));
  }
  InsertBatch(std::move(batch));
  SetNewNumbersOffered(false);
}

void Game::DropOnDivisible() {
  if (Ended() || state_.exiting || state_.currentNumber < 0) return;
  const int index = state_.currentNumber;
  const std::string text = state_.numbers[static_cast<std::size_t>(index)];
  if (LeadingNumber(text) % 3 == 0) {
    Append(ListId::Divisible, state_.divisible, text);
    RemoveNumber(index);
    AddScore(1);
    PlaySound(texts::kLaserFile);
    view_.Announce(AnnouncementKind::Score, RightMoveAnnouncement(state_.scoreText));
    return;
  }
  // Heard while the box is open, and on the other list after it: kept on purpose (docs/quirks.md).
  PlaySound(texts::kExplosionFile);
  ShowWrong();
  if (Ended()) return;
  AddScore(-3);
  view_.Announce(AnnouncementKind::Score, WrongMoveAnnouncement(state_.scoreText));
}

void Game::DropOnNotDivisible() {
  if (Ended() || state_.exiting || state_.currentNumber < 0) return;
  const int index = state_.currentNumber;
  const std::string text = state_.numbers[static_cast<std::size_t>(index)];
  if (LeadingNumber(text) % 3 != 0) {
    InsertSorted(ListId::NotDivisible, state_.notDivisible, text);
    RemoveNumber(index);
    AddScore(1);
    PlaySound(texts::kLaserFile);
    view_.Announce(AnnouncementKind::Score, RightMoveAnnouncement(state_.scoreText));
    return;
  }
  // Heard only once the player has closed the box, and on the other list before it: docs/quirks.md.
  ShowWrong();
  if (Ended()) return;
  PlaySound(texts::kExplosionFile);
  AddScore(-3);
  view_.Announce(AnnouncementKind::Score, WrongMoveAnnouncement(state_.scoreText));
}

// It runs while a box is open too, so the time can run out under one: kept on purpose (docs/quirks.md).
void Game::Tick() {
  if (Ended()) return;
  services_.random.Reseed(services_.timer.Value());
  OfferNewNumbersIfEmpty();
  FlashButterfly();
  if (state_.clockText == texts::kClockAtZero) {
    // A tick that arrives while the exit sequence's boxes are open must not start it again.
    if (!state_.exiting) ExitGame();
    return;
  }
  CountDown();
}

void Game::OfferNewNumbersIfEmpty() {
  if (state_.numbers.empty()) SetNewNumbersOffered(true);
}

void Game::FlashButterfly() {
  // The loop is left with shownIcon one past the last butterfly: that 11 seeds the draw below.
  for (state_.shownIcon = kFirstButterfly; state_.shownIcon <= kLastButterfly; ++state_.shownIcon) {
    SetIcon(state_.shownIcon, false);
  }
  state_.iconDraw = WholePart(services_.random.Draw(), 30.0, 0.0);
  if (state_.iconDraw > 1) return;
  services_.random.Reseed(state_.shownIcon);
  // One of 1..9: the last butterfly is hidden at every tick and never shown (docs/quirks.md).
  state_.shownIcon = static_cast<std::int16_t>(WholePart(services_.random.Draw(), 9.0, 0.0) + 1);
  SetIcon(state_.shownIcon, true);
}

void Game::CountDown() {
  if (state_.remainingSeconds <= 0) return;
  if (state_.seconds == 0.0F) {
    if (state_.minutes > 0) {
      --state_.minutes;
      state_.seconds = 60.0F;
    } else if (state_.hours > 0) {
      --state_.hours;
      state_.minutes = 59;
      state_.seconds = 60.0F;
    } else {
      state_.hours = 0;
      state_.minutes = 0;
    }
  }
  --state_.remainingSeconds;
  state_.seconds -= 1.0F;  // 60 becomes 59 at once: the clock never shows 60
  SetText(TextId::Clock, state_.clockText, ClockText());
  const std::string timeLeft =
      TimeLeftAnnouncement(state_.hours, state_.minutes, static_cast<int>(state_.seconds));
  if (!timeLeft.empty()) view_.Announce(AnnouncementKind::TimeLeft, timeLeft);
}

void Game::ExitGame() {
  if (Ended() || state_.exiting) return;
  state_.exiting = true;
  services_.dialogs.MessageBox(texts::kFarewell + NumberText(state_.remainingSeconds), BoxStyle::Plain,
                               texts::kFarewellTitle + services_.calendar.ShortDate());
  if (Ended()) return;
  SaveRecordIfBeaten();
  if (Ended()) return;
  EndNow();
}

// Nothing is stored: kept on purpose (docs/quirks.md).
void Game::EndNow() {
  if (Ended()) return;
  state_.ended = true;
  services_.terminator.EndProgram();
}

void Game::StartGame() {
  for (int icon = kFirstButterfly; icon <= kLastButterfly; ++icon) SetIcon(icon, false);
  services_.random.Reseed();
  services_.timer.Disable();
  const std::string name = CleanName(services_.dialogs.InputBox(texts::kAskName));
  services_.dialogs.MessageBox(" " + name + texts::kGreetingTail, BoxStyle::Plain, texts::kAppTitle);
  if (Ended()) return;
  SetText(TextId::PlayerName, state_.playerName, name);
  StartCountdown();
  ShowRecord();
  if (Ended()) return;
  // StartCountdown has set it already: start-up sets it again, to the same game length.
  state_.remainingSeconds =
      static_cast<std::int16_t>(std::nearbyint(kGameSeconds + static_cast<double>(state_.seconds)));
  SetText(TextId::Clock, state_.clockText, ClockText());
  SetText(TextId::Score, state_.scoreText, "0");
  state_.windowCentred = true;
  view_.CenterWindow();
  std::string title = texts::kAppTitle;
  std::transform(title.begin(), title.end(), title.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  SetText(TextId::StatusTitle, state_.statusTitle, title);
  state_.iconsOnWindowBackground = true;
  view_.IconsTakeWindowBackground();
  NewNumbers();
}

bool Game::BeginNumberDrag(int pressedIndex) {
  if (Ended() || state_.exiting) return false;
  if (pressedIndex >= 0 && pressedIndex < static_cast<int>(state_.numbers.size())) {
    SetCurrentNumber(pressedIndex);
  }
  if (state_.currentNumber < 0) {
    NewNumbers();
    return false;
  }
  state_.dragIconIndex = 0;  // every item's tag is 0: the hand
  return true;
}

void Game::PressKey(NumberKey key, int rowsPerPage, KeyStroke stroke) {
  const auto count = static_cast<int>(state_.numbers.size());
  const int current = state_.currentNumber;
  const int page = std::max(1, rowsPerPage - 1);
  const bool arrow =
      key == NumberKey::Up || key == NumberKey::Down || key == NumberKey::Right || key == NumberKey::Left;
  const bool movement = arrow || key == NumberKey::Home || key == NumberKey::End ||
                        key == NumberKey::PageUp || key == NumberKey::PageDown;
  if (stroke.modified && movement) return;
  // A held key makes one move, and a key still held when a box closes makes none.
  const bool oncePerPress =
      key == NumberKey::Right || key == NumberKey::Left || key == NumberKey::Enter || key == NumberKey::Space;
  if (stroke.repeated && oncePerPress) return;
  int chosen = current;
  switch (key) {
    case NumberKey::Right:
      MoveByKey(true);
      return;
    case NumberKey::Left:
      MoveByKey(false);
      return;
    case NumberKey::Enter:
    case NumberKey::Space:
      if (!Ended() && !state_.exiting && count == 0) NewNumbers();
      return;
    case NumberKey::Up:
      chosen = current < 0 ? 0 : current - 1;
      break;
    case NumberKey::Down:
      chosen = current < 0 ? 0 : current + 1;
      break;
    case NumberKey::Home:
      chosen = 0;
      break;
    case NumberKey::End:
      chosen = count - 1;
      break;
    case NumberKey::PageUp:
      chosen = current < 0 ? 0 : current - page;
      break;
    case NumberKey::PageDown:
      chosen = current < 0 ? page : current + page;
      break;
  }
  if (Ended() || state_.exiting || count == 0) return;
  SetCurrentNumber(std::clamp(chosen, 0, count - 1));
}

void Game::MoveByKey(bool divisible) {
  if (Ended() || state_.exiting || state_.currentNumber < 0) return;
  const int index = state_.currentNumber;
  const std::size_t before = state_.numbers.size();
  if (divisible) {
    DropOnDivisible();
  } else {
    DropOnNotDivisible();
  }
  // A right move took the number away: the next one takes its place, so the child can keep pressing.
  const auto count = static_cast<int>(state_.numbers.size());
  if (!Ended() && state_.numbers.size() < before && count > 0) SetCurrentNumber(std::min(index, count - 1));
}

void Game::ShowRecord() {
  state_.recordDir = GetSystemDir(services_.folders.RecordFolder());
  const LoadedRecord record = LoadRecord(services_.files, state_.recordDir);
  state_.unreadRecordFile = record.unreadFile;
  SetText(TextId::RecordScore, state_.recordScoreText, record.scoreText);
  SetText(TextId::RecordHolder, state_.recordHolderText, record.holderText);
  if (record.problems.empty()) return;
  std::string problems;
  for (const RecordProblem& problem : record.problems) {
    problems += "\n\u2022 " + problem.path + ": " + texts::ReasonFor(problem.error);
  }
  // Like start-up's other boxes, this one is read with the clock stopped.
  services_.timer.Disable();
  services_.dialogs.MessageBox(texts::kRecordUnreadable + problems + texts::kRecordUnreadableTail,
                               BoxStyle::Critical, texts::kAppTitle);
  if (!Ended()) services_.timer.Enable();
}

void Game::SaveRecordIfBeaten() {
  if (!state_.unreadRecordFile.empty()) {
    services_.dialogs.MessageBox(texts::kRecordUnwritable + state_.unreadRecordFile +
                                     texts::kRecordNotReadAtStart + texts::kRecordUnwritableTail,
                                 BoxStyle::Critical, texts::kAppTitle);
    return;
  }
  // Other games of this player (another screen, another computer on the same home) may end at this very
  // moment: the re-read, the comparison and the write are one step under the record's lock, and the lock is
  // released before any box opens.
  const RecordSave save = SaveIfBetter(services_.files, RecordPathsIn(state_.recordDir), state_.score,
                                       state_.scoreText, state_.playerName);
  switch (save.outcome) {
    case RecordSave::Outcome::Kept:
      return;
    case RecordSave::Outcome::Unread:
      services_.dialogs.MessageBox(texts::kRecordUnwritable + save.unreadFile + ": " +
                                       texts::ReasonFor(save.error) + texts::kRecordUnwritableTail,
                                   BoxStyle::Critical, texts::kAppTitle);
      return;
    case RecordSave::Outcome::Written:
      services_.dialogs.MessageBox(texts::kChampion, BoxStyle::Plain, texts::kAppTitle);
      return;
    case RecordSave::Outcome::Failed:
      services_.dialogs.MessageBox(texts::kRecordUnwritable + save.write.failedPath + ": " +
                                       texts::ReasonFor(save.write.result.error) +
                                       (save.write.completedAtNextStart ? texts::kRecordCompletedNextStart
                                                                        : texts::kRecordUnwritableTail),
                                   BoxStyle::Critical, texts::kAppTitle);
      return;
  }
}

void Game::SetText(TextId id, std::string& field, const std::string& text) {
  if (field == text) return;
  field = text;
  view_.TextChanged(id, text);
}

void Game::InsertSorted(ListId id, std::vector<std::string>& list, const std::string& text) {
  // Sorted as text, not as numbers: kept on purpose (docs/quirks.md). std::string compares bytes as unsigned
  // char: character codes, a prefix before the longer text.
  const auto at = std::upper_bound(list.begin(), list.end(), text);
  const int index = static_cast<int>(at - list.begin());
  list.insert(at, text);
  view_.ItemInserted(id, index, text);
}

void Game::InsertBatch(std::vector<std::string> batch) {
  // One pass over the list instead of one insertion per number: a player who keeps pressing on the empty
  // list makes it grow by a batch a press, and each press would otherwise cost more than the one before.
  std::sort(batch.begin(), batch.end());
  auto& numbers = state_.numbers;
  // Where inserting the sorted batch one by one, each after its equals, puts each number: also its place
  // once the whole batch is in.
  std::vector<std::size_t> places(batch.size());
  for (std::size_t k = 0; k < batch.size(); ++k) {
    places[k] = static_cast<std::size_t>(std::upper_bound(numbers.begin(), numbers.end(), batch[k]) -
                                         numbers.begin()) +
                k;
  }
  std::size_t old = numbers.size();  // numbers[0, old) have not moved yet
  numbers.resize(numbers.size() + batch.size());
  for (std::size_t k = batch.size(); k-- > 0;) {
    // The numbers after batch[k] move up past it and the k numbers of the batch before it.
    for (; old > places[k] - k; --old) numbers[old + k] = std::move(numbers[old - 1]);
    numbers[places[k]] = std::move(batch[k]);
  }
  for (const std::size_t place : places) {
    const int index = static_cast<int>(place);
    if (state_.currentNumber >= index) ++state_.currentNumber;
    view_.ItemInserted(ListId::Numbers, index, numbers[place]);
  }
}

void Game::Append(ListId id, std::vector<std::string>& list, const std::string& text) {
  list.push_back(text);
  view_.ItemInserted(id, static_cast<int>(list.size()) - 1, text);
}

void Game::RemoveNumber(int index) {
  state_.numbers.erase(state_.numbers.begin() + index);
  view_.ItemRemoved(ListId::Numbers, index);
  if (state_.currentNumber == index) {
    SetCurrentNumber(-1);
  } else if (state_.currentNumber > index) {
    --state_.currentNumber;
  }
}

void Game::SetCurrentNumber(int index) {
  if (state_.currentNumber == index) return;
  state_.currentNumber = index;
  view_.CurrentNumberChanged(index);
}

void Game::SetIcon(int icon, bool visible) {
  auto& shown = state_.iconVisible[static_cast<std::size_t>(icon)];
  if (shown == visible) return;
  shown = visible;
  view_.IconVisibilityChanged(icon, visible);
}

void Game::SetNewNumbersOffered(bool shown) {
  if (state_.newNumbersOffered == shown) return;
  state_.newNumbersOffered = shown;
  view_.NewNumbersOfferChanged(shown);
}

void Game::AddScore(int delta) {
  state_.score = AddClamped(state_.score, delta);
  SetText(TextId::Score, state_.scoreText, NumberText(state_.score));
}

void Game::PlaySound(const char* file) {
  services_.sound.PlayWave(services_.folders.AppFolder() + Separator() + file);
}

void Game::ShowWrong() {
  services_.dialogs.MessageBox(texts::kWrong, BoxStyle::Critical, texts::kWrongTitle);
}

}  // namespace vellatro
