// SPDX-License-Identifier: GPL-3.0-or-later
// The rules every game must keep, checked after every event against the model the play keeps
// (fuzz/game/one_game.cpp). A broken rule aborts with its number and how:
//   1 score   the score is the right moves less three for each wrong move whose box closed before the exit
//             began, kept in 16 bits; its text is its decimal text
//   2 lists   every number dealt is in exactly one list; the divisible list holds multiples of 3 in arrival
//             order, the not-divisible list the others sorted as text; the number list is sorted as text
//   3 clock   the clock text tells the seconds left; the game ends on the tick after 00:00:00, never before
//   4 exit    once the exit has begun no list or score changes, no sound plays, and the exit runs once
//   5 record  the exit stores the better of the stored and the played game, one line each ended by CR LF,
//             and nothing else is ever written: not after the end, not by the close button
//   6 wrong   a wrong move plays its explosion before its box on the divisible list, after it on the other
//   7 start-up the name greeted is the name shown and stored, on one line; the record shows what the files
//             held, or nothing when start-up said it could not read them

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "fuzz/game/one_game.h"

namespace vellatro::fuzzing {

namespace {

const char* const kRuleNames[] = {"", "score", "lists", "clock", "exit", "record", "wrong move", "start-up"};

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string ClockOf(int secondsLeft) {
  return "00:" + TwoDigits(secondsLeft / 60) + ":" + TwoDigits(secondsLeft % 60);
}

}  // namespace

std::string OneGame::Doing() const {
  std::string text;
  for (auto step = doing_.rbegin(); step != doing_.rend(); ++step) {
    if (!text.empty()) text += ", inside ";
    text += step->what;
    if (step->logged > 0) text += " " + Show(log_[step->logged - 1], 60);
    if (step->event != nullptr && step->event->op == Op::Key) {
      text += " " + std::to_string(static_cast<int>(step->event->key)) +
              (step->event->stroke.modified ? " modified" : "") +
              (step->event->stroke.repeated ? " repeated" : "");
    }
  }
  return text;
}

void OneGame::Fail(int rule, const std::string& how) const {
  std::fprintf(stderr, "game_fuzzer: rule %d (%s) broken: %s\n", rule, kRuleNames[rule], how.c_str());
  std::fprintf(stderr, "  during: %s\n", Doing().c_str());
  std::fprintf(stderr, "  boxes open: %d, events run: %ld\n", depth_, events_);
  std::abort();
}

// -- the checks --

void OneGame::Check(const std::string& where) {
  CheckLog(where);
  if (model_.started) CheckState(where);
}

int OneGame::Value(const std::string& text) const {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || text.size() > 4) Fail(2, "the number list holds " + Show(text));
    value = value * 10 + (c - '0');
  }
  return value;
}

int OneGame::RuleOf(const std::string& entry) const {
  const bool late = model_.exiting || model_.ended;
  if (entry.rfind("sound:", 0) == 0 || entry.rfind("box:Hai sbagliato", 0) == 0) return late ? 4 : 6;
  if (entry.rfind("box:Ciao a presto", 0) == 0) return model_.exiting ? 4 : 3;
  if (entry.rfind("box:Ok ho", 0) == 0 || entry.rfind("box:Non riesco a salvare", 0) == 0) return 5;
  return 4;
}

void OneGame::CheckLog(const std::string& where) {
  for (; seen_ < log_.size(); ++seen_) {
    const std::string& entry = log_[seen_];
    if (entry.rfind("reseed:", 0) == 0 || entry.rfind("timer:", 0) == 0) continue;
    if (Tracing()) std::fprintf(stderr, "game: %s (%s)\n", Show(entry, 100).c_str(), Doing().c_str());
    while (!expected_.empty() && expected_.front().optional && !expected_.front().Matches(entry)) {
      expected_.pop_front();
    }
    if (expected_.empty()) Fail(RuleOf(entry), where + ": unforeseen " + Show(entry));
    if (!expected_.front().Matches(entry)) {
      // A record box where none was due tells of the record, whatever was due instead.
      const int rule = RuleOf(entry) == 5 ? 5 : expected_.front().rule;
      Fail(rule, where + ": " + Show(entry) + " instead of " + expected_.front().Describe());
    }
    expected_.pop_front();
  }
  while (!expected_.empty() && expected_.front().optional) expected_.pop_front();
  if (!expected_.empty()) Fail(expected_.front().rule, where + ": no " + expected_.front().Describe());
}

void OneGame::CheckState(const std::string& where) {
  const GameState& state = game_.State();
  const bool late = model_.exiting || model_.ended;
  if (state.score != model_.score) {
    Fail(late ? 4 : 1,
         where + ": the score is " + std::to_string(state.score) + ", not " + std::to_string(model_.score));
  }
  if (state.scoreText != std::to_string(state.score) || view_.shown.Text(TextId::Score) != state.scoreText) {
    Fail(1, where + ": the score " + std::to_string(state.score) + " reads " + Show(state.scoreText) +
                ", shown as " + Show(view_.shown.Text(TextId::Score)));
  }
  CheckLists(view_.listChanges != listChangesSeen_ || listsMoved_);
  const std::string clock = ClockOf(model_.secondsLeft);
  if (state.clockText != clock || state.remainingSeconds != model_.secondsLeft ||
      view_.shown.Text(TextId::Clock) != clock) {
    Fail(3, where + ": the clock reads " + Show(state.clockText) + " with " +
                std::to_string(state.remainingSeconds) + " seconds left, not " + clock);
  }
  if (state.newNumbersOffered != model_.offered || view_.shown.newNumbersShown != model_.offered) {
    Fail(late ? 4 : 2, where + ": \"Nuovi numeri\" is " + (state.newNumbersOffered ? "shown" : "hidden"));
  }
  const auto count = static_cast<int>(state.numbers.size());
  if (state.currentNumber < -1 || state.currentNumber >= count ||
      view_.shown.current != state.currentNumber) {
    Fail(2, where + ": the current number is " + std::to_string(state.currentNumber) + " of " +
                std::to_string(count) + ", shown as " + std::to_string(view_.shown.current));
  }
  const auto& icons = game_.State().iconVisible;
  if (icons[0] || icons[10] || std::count(icons.begin(), icons.end(), true) > 1) {
    Fail(3, where + ": the tick shows more butterflies than one of 1 to 9");
  }
}

void OneGame::CheckLists(bool changed) {
  const GameState& state = game_.State();
  const int rule = model_.exiting || model_.ended ? 4 : 2;
  auto& shown = view_.shown;
  const auto sameSizes = [](const auto& a, const auto& b, const auto& c) {
    return a.size() == b.size() && b.size() == c.size();
  };
  if (!sameSizes(state.numbers, model_.numbers, shown.Items(ListId::Numbers)) ||
      !sameSizes(state.divisible, model_.divisible, shown.Items(ListId::Divisible)) ||
      !sameSizes(state.notDivisible, model_.notDivisible, shown.Items(ListId::NotDivisible))) {
    const auto sizes = [](const auto& pari, const auto& numeri, const auto& dispari) {
      return "lstpari " + std::to_string(pari.size()) + ", numeri " + std::to_string(numeri.size()) +
             ", lstdispari " + std::to_string(dispari.size());
    };
    Fail(rule, "the lists hold " + sizes(state.divisible, state.numbers, state.notDivisible) +
                   "; they should hold " + sizes(model_.divisible, model_.numbers, model_.notDivisible) +
                   ", and the window shows " +
                   sizes(shown.Items(ListId::Divisible), shown.Items(ListId::Numbers),
                         shown.Items(ListId::NotDivisible)));
  }
  if (!changed) return;
  listChangesSeen_ = view_.listChanges;
  listsMoved_ = false;
  if (!std::is_sorted(state.numbers.begin(), state.numbers.end()))
    Fail(2, "the number list is not in text order");
  if (!std::is_sorted(state.notDivisible.begin(), state.notDivisible.end())) {
    Fail(2, "lstdispari is not in text order");
  }
  for (const std::string& n : state.divisible) {
    if (Value(n) % 3 != 0) Fail(2, "lstpari holds " + n);
  }
  for (const std::string& n : state.notDivisible) {
    if (Value(n) % 3 == 0) Fail(2, "lstdispari holds " + n);
  }
  if (state.numbers != model_.numbers) Fail(rule, "the number list is not the numbers dealt and not moved");
  if (state.divisible != model_.divisible) Fail(rule, "lstpari does not hold the right moves in their order");
  if (state.notDivisible != model_.notDivisible) Fail(rule, "lstdispari does not hold the right moves");
  if (shown.Items(ListId::Numbers) != state.numbers || shown.Items(ListId::Divisible) != state.divisible ||
      shown.Items(ListId::NotDivisible) != state.notDivisible) {
    Fail(2, "the window's lists are not the game's");
  }
}

void OneGame::CheckDisk(const std::string& where) const {
  if (!diskKnown_) return;
  const Disk now = Snapshot();
  const std::string when = where + (model_.ended ? " (the program had ended)" : "");
  if (now.folder.kind != model_.disk.folder.kind) Fail(5, when + ": the record folder changed");
  const std::pair<const Entry*, const Entry*> pairs[] = {
      {&now.score, &model_.disk.score}, {&now.name, &model_.disk.name}, {&now.pending, &model_.disk.pending}};
  const char* const names[] = {vellatro::kScoreFile, vellatro::kNameFile, vellatro::kPendingFile};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(*pairs[i].first == *pairs[i].second)) {
      Fail(5, when + ": " + names[i] + " holds " + Show(*pairs[i].first) + ", not " + Show(*pairs[i].second));
    }
  }
}

}  // namespace vellatro::fuzzing
