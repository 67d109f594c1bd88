// SPDX-License-Identifier: GPL-3.0-or-later
// Built and run on the build machine by the page's build (window/web/CMakeLists.txt): writes the window's
// layout table, the key table and the codes the page's script exchanges with the program as a script for the
// page (tables.js), and the key cases as JSON for the page's tests, so the page and its tests read the same
// C++ tables as the desktop windows and the program, never a copy.
//   gen_tables tables.js key_cases.json

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/game_view.h"
#include "core/texts.h"
#include "platform/web/event_loop.h"
#include "window/key_cases.h"
#include "window/keys.h"
#include "window/layout.h"

namespace {

using namespace vellatro;

// Twips at 96 dots per inch: 15 twips to a CSS pixel.
constexpr double kCssDpi = 96.0;
// Windows' classic frame, caption and menu bar, which the outer size holds; the page draws the menu bar.
constexpr int kDialogFrame = 45;
// At 96 dots per inch a twip is 1/15 of a CSS pixel, so the caption and the menu bar are each 19
// pixels and the frame is 3 pixels.
constexpr int kCaption = 285;
constexpr int kMenuBar = 285;

std::string Quoted(const char* text) {
  std::string out = "\"";
  // A null text is written as the empty literal "" rather than failing.
  for (const char* c = text == nullptr ? "" : text; *c != '\0'; ++c) {
    // Without the cast, a byte of 0x80 or more would be negative as a char and would fall into the
    // control-byte branch.
    const auto byte = static_cast<unsigned char>(*c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += *c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += *c;
    }
  }
  return out + "\"";
}

// The colour is written as a quoted CSS colour of at least six upper-case hex digits, zero-padded,
// in the order the value holds them; for example 0xFF gives "#0000FF". The system text colour is
// written as black.
std::string Colour(layout::Rgb rgb) {
  if (rgb == layout::kSystemText) return "\"#000000\"";
  char text[16];
  std::snprintf(text, sizeof text, "\"#%06X\"", static_cast<unsigned>(rgb));
  return text;
}

// Converts twips to CSS pixels; for example Px(285) is 19.
int Px(int twips) { return layout::TwipsToPixels(twips, kCssDpi); }

// Writes the four fields without braces, so the caller can put them into the same JSON object as
// the item's other fields.
std::string PlaceOf(const layout::Place& place) {
  const layout::Pixels px = layout::PlaceInPixels(place, kCssDpi, kCssDpi);
  std::ostringstream out;
  out << "\"left\": " << px.left << ", \"top\": " << px.top << ", \"width\": " << px.width
      << ", \"height\": " << px.height;
  return out.str();
}

// Points become CSS pixels at 96/72 pixels per point. For example, 8 points gives 10.666…, which
// the stream's default precision of six digits prints as 10.6667.
std::string FontOf(const layout::Font& font) {
  std::ostringstream out;
  out << "{\"px\": " << font.points * kCssDpi / 72.0 << ", \"bold\": " << (font.bold ? "true" : "false")
      << ", \"italic\": " << (font.italic ? "true" : "false") << "}";
  return out.str();
}

// Any value not handled here gives "", which Quoted writes as an empty string.
const char* PictureName(layout::Picture picture) {
  switch (picture) {
    case layout::Picture::NoEntry:
      return "divieto";
    case layout::Picture::NewNumbersBar:
      return "nuovi";
    case layout::Picture::Butterfly:
      return "farfalla";
    case layout::Picture::Hand:
      return "mano";
    case layout::Picture::Italy:
      return "italia";
  }
  return "";
}

// The key's numeric value indexes kNames directly, so the names must stay in the same order as
// keys::Key's values.
const char* KeyName(keys::Key key) {
  constexpr const char* kNames[] = {"Up",   "Down",  "Home",  "End", "PageUp", "PageDown", "Right",
                                    "Left", "Enter", "Space", "Tab", "X",      "F4"};
  return kNames[static_cast<int>(key)];
}

// The names the page's script knows the program's codes by. A code without a name ends its table, so a switch
// here that misses a new code is what the compiler warns about.
const char* NameOf(web::EventKind kind) {
  switch (kind) {
    case web::EventKind::Tick:
      return "Tick";
    case web::EventKind::Press:
      return "Press";
    case web::EventKind::Drop:
      return "Drop";
    case web::EventKind::Key:
      return "Key";
    case web::EventKind::Exit:
      return "Exit";
    case web::EventKind::NewNumbers:
      return "NewNumbers";
    case web::EventKind::BoxClosed:
      return "BoxClosed";
    case web::EventKind::LockGranted:
      return "LockGranted";
    case web::EventKind::DragCancelled:
      return "DragCancelled";
  }
  return nullptr;
}

const char* NameOf(ListId list) {
  switch (list) {
    case ListId::Numbers:
      return "Numbers";
    case ListId::Divisible:
      return "Divisible";
    case ListId::NotDivisible:
      return "NotDivisible";
  }
  return nullptr;
}

const char* NameOf(web::DropTarget target) {
  switch (target) {
    case web::DropTarget::Elsewhere:
      return "Elsewhere";
    case web::DropTarget::Divisible:
      return "Divisible";
    case web::DropTarget::NotDivisible:
      return "NotDivisible";
  }
  return nullptr;
}

const char* NameOf(web::BoxKind kind) {
  switch (kind) {
    case web::BoxKind::Plain:
      return "Plain";
    case web::BoxKind::Critical:
      return "Critical";
    case web::BoxKind::Name:
      return "Name";
  }
  return nullptr;
}

const char* NameOf(TextId id) {
  switch (id) {
    case TextId::PlayerName:
      return "PlayerName";
    case TextId::RecordScore:
      return "RecordScore";
    case TextId::RecordHolder:
      return "RecordHolder";
    case TextId::Score:
      return "Score";
    case TextId::Clock:
      return "Clock";
    case TextId::StatusTitle:
      return "StatusTitle";
  }
  return nullptr;
}

// {"Name": code, ...} for the codes 0, 1, ... of Code, up to the first without a name.
template <typename Code>
std::string CodesOf() {
  std::ostringstream out;
  out << "{";
  // Casts 0, 1, 2, … to Code until NameOf returns nullptr. The codes are assumed to run without
  // gaps from 0: a gap would end the table at the gap. With nine EventKind names, the loop writes
  // codes 0 to 8 and stops at 9.
  for (int code = 0; NameOf(static_cast<Code>(code)) != nullptr; ++code) {
    // A comma goes before every entry except the first, so the object has no trailing comma.
    out << (code == 0 ? "" : ", ") << Quoted(NameOf(static_cast<Code>(code))) << ": " << code;
  }
  out << "}";
  return out.str();
}

// Writes a script that assigns one global object literal. Each list entry ends with ",", so the
// output is JavaScript rather than strict JSON.
void WriteTables(std::ostream& out) {
  out << "// Written by window/web/gen_tables.cpp from window/layout.h, window/keys.h and the page's "
         "codes.\n";
  out << "var VellatroTables = {\n";
  out << "  \"eventKinds\": " << CodesOf<web::EventKind>() << ",\n";
  out << "  \"listIds\": " << CodesOf<ListId>() << ",\n";
  out << "  \"dropTargets\": " << CodesOf<web::DropTarget>() << ",\n";
  out << "  \"boxKinds\": " << CodesOf<web::BoxKind>() << ",\n";
  out << "  \"textIds\": " << CodesOf<TextId>() << ",\n";
  out << "  \"title\": " << Quoted(layout::kTitle) << ",\n";
  out << "  \"creditsMenu\": " << Quoted(layout::kCreditsMenu) << ",\n";
  out << "  \"creditsEntry\": " << Quoted(layout::kCreditsEntry) << ",\n";
  out << "  \"help\": " << Quoted(layout::kHelp) << ",\n";
  out << "  \"numbersKeys\": " << Quoted(texts::kNumbersKeys) << ",\n";
  out << "  \"playAgain\": " << Quoted(texts::kPlayAgain) << ",\n";
  out << "  \"windowBackground\": " << Colour(layout::kWindowBackground) << ",\n";
  // The client area is the outer size less the frame on both sides. For the height it also loses
  // the caption and the menu bar: 90 twips (6 pixels) narrower and 660 twips (44 pixels) lower.
  const int clientWidth = layout::kWindowWidth - 2 * kDialogFrame;
  const int clientHeight = layout::kWindowHeight - 2 * kDialogFrame - kCaption - kMenuBar;
  out << "  \"client\": {\"width\": " << Px(clientWidth) << ", \"height\": " << Px(clientHeight) << "},\n";
  out << "  \"menuBarHeight\": " << Px(kMenuBar) << ",\n";
  out << "  \"statusBarHeight\": " << Px(layout::kStatusBarHeight) << ",\n";
  out << "  \"statusClockWidth\": " << Px(layout::kStatusClockWidth) << ",\n";
  out << "  \"systemFont\": " << FontOf(layout::kSystemFont) << ",\n";
  out << "  \"lists\": [\n";
  for (const layout::List& list : layout::kLists) {
    // The list id is written as its number, so it matches the codes in "listIds".
    out << "    {\"name\": " << Quoted(list.name) << ", \"id\": " << static_cast<int>(list.id) << ", "
        << PlaceOf(list.place) << ", \"background\": " << Colour(list.background)
        << ", \"color\": " << Colour(list.text) << ", \"font\": " << FontOf(list.font)
        << ", \"accessible\": " << Quoted(list.accessible) << "},\n";
  }
  out << "  ],\n  \"labels\": [\n";
  for (const layout::Label& label : layout::kLabels) {
    // "gameText" is the TextId code whose text the label shows, or -1 for a label that keeps its
    // fixed text; a null role is written as JSON null.
    out << "    {\"name\": " << Quoted(label.name) << ", " << PlaceOf(label.place)
        << ", \"text\": " << Quoted(label.text)
        << ", \"gameText\": " << (label.showsGameText ? static_cast<int>(label.gameText) : -1)
        << ", \"font\": " << FontOf(label.font) << ", \"color\": " << Colour(label.colour)
        << ", \"border\": " << (label.Has(layout::kBorder) ? "true" : "false")
        << ", \"centred\": " << (label.Has(layout::kCentred) ? "true" : "false")
        << ", \"sizedToText\": " << (label.Has(layout::kSizedToText) ? "true" : "false")
        << ", \"wrap\": " << (label.Has(layout::kWrap) ? "true" : "false")
        << ", \"role\": " << (label.role != nullptr ? Quoted(label.role) : "null") << "},\n";
  }
  out << "  ],\n  \"buttons\": [\n";
  for (const layout::Button& button : layout::kButtons) {
    const layout::ButtonPicture& picture = button.picture;
    // A picture size already given in pixels is passed through unchanged; otherwise it is
    // converted from twips.
    const int width = picture.inPixels ? picture.width : Px(picture.width);
    const int height = picture.inPixels ? picture.height : Px(picture.height);
    out << "    {\"name\": " << Quoted(button.name) << ", " << PlaceOf(button.place)
        << ", \"background\": " << Colour(button.background) << ", \"caption\": " << Quoted(button.caption)
        << ", \"font\": " << FontOf(button.font)
        << ", \"tooltip\": " << (button.tooltip != nullptr ? Quoted(button.tooltip) : "null")
        << ", \"accessible\": " << Quoted(button.accessible)
        << ", \"picture\": {\"name\": " << Quoted(PictureName(picture.picture)) << ", \"width\": " << width
        << ", \"height\": " << height << "}},\n";
  }
  out << "  ],\n  \"iconSide\": " << Px(layout::kIconSide) << ",\n  \"icons\": [\n";
  // Each icon place gives only its left and top edges; every icon uses the shared side "iconSide".
  for (const layout::Point& icon : layout::kIconPlaces) {
    out << "    {\"left\": " << Px(icon.left) << ", \"top\": " << Px(icon.top) << "},\n";
  }
  out << "  ],\n";
  out << "  \"handIcon\": " << layout::kHandIcon << ",\n";
  out << "  \"iconInsideAnother\": " << layout::kIconInsideAnother << ",\n";
  out << "  \"iconHoldingAnother\": " << layout::kIconHoldingAnother << ",\n";
  out << "  \"iconDesignBackground\": " << Colour(layout::kIconDesignBackground) << ",\n";
  out << "  \"keys\": [\n";
  for (const keys::KeyRow& row : keys::kKeys) {
    // "number" is the NumberKey code, or -1 for a key that is not a number key.
    const std::optional<NumberKey> number = keys::NumberKeyOf(row.key);
    out << "    {\"dom\": " << Quoted(row.dom) << ", \"key\": " << Quoted(KeyName(row.key))
        << ", \"number\": " << (number ? static_cast<int>(*number) : -1) << "},\n";
  }
  // A letter with Shift or Caps Lock is the same key.
  out << "    {\"dom\": \"X\", \"key\": \"X\", \"number\": -1},\n";
  out << "  ],\n";
  out << "};\n";
}

const char* StartName(testing::KeyStart start) {
  switch (start) {
    case testing::KeyStart::FirstBatch:
      return "FirstBatch";
    case testing::KeyStart::Emptied:
      return "Emptied";
    case testing::KeyStart::Dragging:
      return "Dragging";
  }
  return "";
}

const char* FocusName(testing::KeyFocus focus) {
  switch (focus) {
    case testing::KeyFocus::Numbers:
      return "Numbers";
    case testing::KeyFocus::NewNumbers:
      return "NewNumbers";
    case testing::KeyFocus::Exit:
      return "Exit";
  }
  return "";
}

const char* HappensName(testing::Happens happens) {
  constexpr const char* kNames[] = {"Nothing",    "Chosen", "RightMove",  "WrongMove",
                                    "NewNumbers", "Exit",   "FocusMoved", "Closed"};
  return kNames[static_cast<int>(happens)];
}

// Unlike tables.js, this output is strict JSON, so the separators go before entries and never
// after the last one.
void WriteKeyCases(std::ostream& out) {
  out << "{\n  \"heldRepeats\": " << testing::kHeldRepeats << ",\n  \"noCurrent\": " << testing::kNoCurrent
      << ",\n  \"cases\": [\n";
  bool first = true;
  for (const testing::KeyCase& row : testing::kKeyCases) {
    // Puts the separator before every row except the first.
    out << (first ? "" : ",\n");
    first = false;
    out << "    {\"name\": " << Quoted(row.name) << ", \"start\": \"" << StartName(row.start)
        << "\", \"current\": " << row.current << ", \"focus\": \"" << FocusName(row.focus)
        << "\", \"key\": \"" << KeyName(row.key) << "\", \"dom\": " << Quoted(keys::RowOf(row.key).dom)
        << ", \"modifiers\": [";
    bool firstModifier = true;
    // row.modifiers is a bit mask. Each kModifiers row whose bit is set adds its DOM name, in
    // kModifiers' order, so a case with two bits set lists two names.
    for (const keys::ModifierRow& modifier : keys::kModifiers) {
      if ((row.modifiers & modifier.modifier) == 0U) continue;
      out << (firstModifier ? "" : ", ") << Quoted(modifier.dom);
      firstModifier = false;
    }
    out << "], \"held\": " << (row.held ? "true" : "false") << ", \"happens\": \"" << HappensName(row.happens)
        << "\", \"chosen\": " << row.chosen << ", \"pages\": " << row.pages << ", \"focusAfter\": \""
        << FocusName(row.focusAfter) << "\"}";
  }
  out << "\n  ]\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Returns 2 for a wrong argument count, before either file is opened.
  if (argc != 3) {
    std::cerr << "usage: gen_tables tables.js key_cases.json\n";
    return 2;
  }
  std::ofstream tables(argv[1], std::ios::binary);
  WriteTables(tables);
  // The second file is written even if the first one could not be opened.
  std::ofstream cases(argv[2], std::ios::binary);
  WriteKeyCases(cases);
  // A stream becomes false after a failed open or a failed write, so the program returns 1 if
  // either file failed and 0 only when both succeeded.
  return tables && cases ? 0 : 1;
}
