// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game: one GameState and the routines that the window's events and the tick timer run on it.
// Once the program has been ended the routines do nothing more: the play routines return at once, and a
// routine that opened a modal box stops where it is if the program was ended while the box was open.
// StartGame, which runs once before anything else, opens its first two boxes before it looks.

#include <string>

#include "core/game_state.h"
#include "core/game_view.h"
#include "core/services.h"

namespace vellatro {

enum class NumberKey { Up, Down, Home, End, PageUp, PageDown, Right, Left, Enter, Space };

// How a key reached the number list: with Shift, Ctrl, Alt or the Windows key held, or repeated by the
// system because it is held down.
struct KeyStroke {
  bool modified = false;
  bool repeated = false;
};

// What a screen reader hears after a move and as time runs out, the score written as its label shows it.
std::string RightMoveAnnouncement(const std::string& scoreText);
std::string WrongMoveAnnouncement(const std::string& scoreText);
// Nothing when no announcement is due at that clock.
std::string TimeLeftAnnouncement(int hours, int minutes, int seconds);

class Game {
 public:
  Game(Services services, GameView& view);

  const GameState& State() const { return state_; }

  // The clock fields as HH:MM:SS, two digits at least each.
  std::string ClockText() const;
  // Enables the tick timer and sets the clock to the game's length.
  void StartCountdown();
  // Adds one batch of numbers to the number list and hides "Nuovi numeri". Once the exit has begun it adds
  // nothing: a click that reaches the button during the farewell changes no list.
  void NewNumbers();
  // Judges the number list's current item as dropped on the divisible / not-divisible list. Once the exit
  // has begun nothing is judged: a release that reaches a list during the farewell changes nothing.
  void DropOnDivisible();
  void DropOnNotDivisible();
  // One period of the tick timer.
  void Tick();
  // Farewell, record, congratulation, end of the program. Runs once; later calls do nothing.
  void ExitGame();
  // The window's Load event: name, greeting, clock, record, first batch.
  void StartGame();
  // A mouse press on the number list; pressedIndex is the item under the pointer, -1 for none. Returns
  // true when a drag of the current item starts (its image is icon State().dragIconIndex), false when
  // there was no current item and a new batch was dealt instead.
  bool BeginNumberDrag(int pressedIndex);
  // A key pressed on the number list. Movement keys choose the current number; with no current number, End
  // chooses the last, Page Down the one a page below the first, and the others the first, as a list box
  // does. Right and Left judge the current number as a drop on the divisible or the not-divisible list does,
  // and after a right move the number now standing in its place becomes current; Enter and Space deal a new
  // batch when the list is empty. An arrow, Home, End, Page Up or Page Down with a modifier does nothing;
  // Right, Left, Enter and Space act once per press, never on a repeat. rowsPerPage: the rows the list
  // shows at once.
  void PressKey(NumberKey key, int rowsPerPage, KeyStroke stroke = {});
  // The window's close button: the program ends at once, without the exit sequence and without storing
  // anything; a routine waiting on a box goes no further.
  void EndNow();

 private:
  void OfferNewNumbersIfEmpty();
  void FlashButterfly();
  void CountDown();
  void SetText(TextId id, std::string& field, const std::string& text);
  void InsertSorted(ListId id, std::vector<std::string>& list, const std::string& text);
  void InsertBatch(std::vector<std::string> batch);
  void Append(ListId id, std::vector<std::string>& list, const std::string& text);
  void RemoveNumber(int index);
  void SetCurrentNumber(int index);
  void SetIcon(int icon, bool visible);
  void SetNewNumbersOffered(bool shown);
  void AddScore(int delta);
  void PlaySound(const char* file);
  void ShowWrong();
  void MoveByKey(bool divisible);
  bool Ended() const { return state_.ended; }
  void ShowRecord();
  void SaveRecordIfBeaten();

  Services services_;
  GameView& view_;
  GameState state_;
};

}  // namespace vellatro
