// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the page's start: a program built with the game's compiler and linker settings that does
// only what the game must do before its first box: start, open one modal name box from main, and wait for
// it the way the game waits (an EM_ASYNC_JS function that suspends main until the box closes).
#include <emscripten.h>

extern "C" {

// The same box as the game's name box, made in the page when asked for, as the game makes its boxes.
EM_JS(void, OpenNameBox, (), {
  const box = document.createElement("dialog");
  box.id = "box";
  box.setAttribute("aria-labelledby", "title");
  box.innerHTML =
      '<p id="title">Vellatro</p><form method="dialog"><label for="name">Come ti chiami?</label>' +
      '<input id="name" type="text" autocomplete="off"> <button value="ok">OK</button> ' +
      '<button value="cancel">Annulla</button></form>';
  box.addEventListener(
      "cancel", function() { box.returnValue = "cancel"; });
  document.body.appendChild(box);
  box.showModal();
  performance.mark("vellatro-first-box");
  document.getElementById("name").focus();
});

// Suspends main until the box is closed: 1 for OK, 0 for Annulla or Escape.
EM_ASYNC_JS(int, WaitForBox, (), {
  const box = document.getElementById("box");
  if (box.open)
    await new Promise(function(resolve) { box.addEventListener("close", resolve, {once : true}); });
  return box.returnValue == "ok" ? 1 : 0;
});

// What main did after the wait, for a check that it went on: "ok" or "cancel" on the page's root.
EM_JS(void, Answered, (int ok), { document.documentElement.dataset.answered = ok ? "ok" : "cancel"; });

}  // extern "C"

int main() {
  EM_ASM(performance.mark("vellatro-main"));
  OpenNameBox();
  Answered(WaitForBox());
  return 0;
}
