// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the main window must look, written out by hand from the game's design, for the window tests of both
// front ends. It is deliberately not taken from window/layout.h: a test that read the window's own table
// would only restate it. Places are in twips (1/1440 inch) from the client area's top left; colours are
// 0xRRGGBB; fonts in points. Standard C++ only, so the Qt test and the Win32 test under Wine both read it.

#include <array>
#include <cstdint>

namespace vellatro::expected {

inline constexpr int kTwipsPerInch = 1440;

// Where twips fall in pixels at dpi, unrounded: the tests allow a pixel either way.
constexpr double Pixels(int twips, double dpi) { return twips * dpi / kTwipsPerInch; }

struct Twips {
  int left;
  int top;
  int width;
  int height;
};

using Rgb = std::uint32_t;
// Labels draw no background: the window's colour shows through them.
inline constexpr Rgb kTransparent = 0xFF000000U;
// The system's button text, black on every classic scheme.
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kBlue = 0x0000FF;
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kGreen = 0x008000;
inline constexpr Rgb kPurple = 0xC000C0;

struct Font {
  double points;
  bool bold;
  bool italic;
};

enum class Kind { List, Label, Button, Icon };
enum class Align { Left, Centre };

struct Control {
  const char* name;
  Kind kind;
  Twips place;
  // Before start-up; a label showing a text of the game shows this until the game speaks.
  const char* text;
  Rgb background;
  Rgb foreground;
  Font font;
  bool border;
  Align align;
  // Its size follows its text: the place's corner holds, its size is the design text's in MS Sans Serif.
  bool sizedToText;
  // Once start-up is over, before the first tick.
  bool shown;
};

inline constexpr Font kSystemFont{8.25, false, false};

// clang-format off
inline constexpr std::array kControls{
  Control{"numeri", Kind::List, {2880, 1200, 3615, 5580}, "", 0x80FFFF, kBlack, {30, false, false},
          true, Align::Left, false, true},
  Control{"lstdispari", Kind::List, {120, 1320, 2715, 1440}, "", 0xC000C0, kWhite, {30, true, false},
          true, Align::Left, false, true},
  Control{"lstpari", Kind::List, {6600, 1320, 2715, 1440}, "", 0x8080FF, kWhite, {30, true, false},
          true, Align::Left, false, true},
  Control{"Label3", Kind::Label, {120, 360, 2535, 855}, "Qui i numeri NON divisibili per 3", kTransparent,
          kBlack, {12, true, false}, true, Align::Centre, false, true},
  Control{"Label2", Kind::Label, {6600, 3000, 2895, 735}, "Qui SOLO i numeri divisibili per 3", kTransparent,
          kBlack, {12, true, false}, true, Align::Centre, false, true},
  Control{"Label5", Kind::Label, {3120, 0, 3015, 495}, "Tempo restante", kTransparent, kBlue,
          {18, false, false}, true, Align::Centre, false, true},
  Control{"tempo", Kind::Label, {3600, 480, 1815, 615}, "Label1", kTransparent, kRed, {13.5, false, false},
          true, Align::Centre, false, true},
  Control{"Label4", Kind::Label, {0, 4560, 2865, 495}, "Punti realizzati", kTransparent, kBlack,
          {18, true, true}, true, Align::Centre, true, true},
  Control{"Lblpunteggio", Kind::Label, {960, 5280, 1050, 435}, "Label1", kTransparent, kBlue,
          {15, true, false}, true, Align::Left, true, true},
  Control{"Label6", Kind::Label, {6720, 4920, 2415, 615}, "Sfidante attuale", kTransparent, kBlue,
          {13.5, true, false}, false, Align::Centre, false, true},
  Control{"lblnome1", Kind::Label, {7560, 5640, 585, 360}, "", kTransparent, kGreen, {13.5, true, false},
          false, Align::Left, true, true},
  Control{"Label12", Kind::Label, {120, 7560, 2295, 375}, "Il record  \u00e8 di ", kTransparent, kPurple,
          {18, false, false}, false, Align::Left, false, true},
  Control{"lblnome", Kind::Label, {2400, 7560, 990, 435}, "nome", kTransparent, kBlue, {18, true, false},
          false, Align::Left, true, true},
  Control{"Label13", Kind::Label, {7440, 7560, 1455, 435}, "con punti", kTransparent, kPurple,
          {18, false, false}, false, Align::Left, true, true},
  Control{"lblpunti", Kind::Label, {9000, 7560, 195, 435}, "0", kTransparent, kPurple, {18, false, false},
          false, Align::Left, true, true},
  Control{"cmdExit", Kind::Button, {7560, 120, 1815, 975}, "E&xit", 0xFFC080, kBlack, {8.25, true, false},
          false, Align::Centre, false, true},
  Control{"Command2", Kind::Button, {6960, 6360, 1935, 975}, "Nuovi numeri", 0x00FF00, kBlack, kSystemFont,
          false, Align::Centre, false, false},
};
// clang-format on

// picIcon 0 to 10: 480 x 480 twips each, no border, all hidden once start-up is over. Icon 3 stands inside
// icon 2, beyond its area.
struct Icon {
  int index;
  int left;
  int top;
  int insideIcon;  // -1: on the window
};
inline constexpr int kIconSide = 480;
inline constexpr std::array kIcons{
    Icon{0, 2160, 5880, -1}, Icon{1, 2520, 360, -1},  Icon{2, 1200, 5760, -1},  Icon{3, 480, 240, 2},
    Icon{4, 1680, 3600, -1}, Icon{5, 720, 7440, -1},  Icon{6, 5760, 6960, -1},  Icon{7, 6840, 5640, -1},
    Icon{8, 7320, 4320, -1}, Icon{9, 5280, 7680, -1}, Icon{10, 3240, 7080, -1},
};
// The butterflies', the hand's, the no-entry sign's and the map's design side; drawn larger on denser
// screens.
inline constexpr int kPictureDesignPixels = 32;

// The window: a fixed dialog frame with a close button alone, off the task bar, centred on the screen by
// its outer size.
inline constexpr const char* kCaption = "Drag&Drop- Vellatro";
inline constexpr int kOuterWidth = 9480;
inline constexpr int kOuterHeight = 9660;
inline constexpr Rgb kWindowBackground = 0xFFC0FF;
// Inside Windows' classic fixed-dialog frame (45 twips a side), caption (285) and menu bar (285): where
// another system draws its own frame, the area below the menu bar keeps this size.
inline constexpr int kClientWidth = 9390;
inline constexpr int kClientHeight = 9000;

// The status bar, docked at the bottom over the whole width; its first panel one inch wide shows the time
// of day, the second fills the rest with the help, which is its tooltip too, and the map of Italy.
inline constexpr int kStatusBarHeight = 300;
inline constexpr int kTimePanelWidth = 1440;
inline constexpr const char* kHelp =
    "Usa il mouse (Drag & drop -Clicca sui numeri tieni premuto e sposta il mouse su uno dei due pannelli a "
    "fianco)";

// cmdExit: its tooltip ends with a space; the underlined x of its caption makes Alt+X press it.
inline constexpr const char* kExitTooltip = "Ti prego resta ancora, forse riuscirai a farmi uscire ";
inline constexpr char kExitKey = 'X';

// The menu bar: one menu of credits with one entry, both without a command.
inline constexpr const char* kCreditsMenu = "Autori: la squadra Vellatro";

}  // namespace vellatro::expected
