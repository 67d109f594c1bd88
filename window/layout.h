// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's layout, one table for every front end: places in twips (1/1440 inch) from the client
// area's top left, colours as 0xRRGGBB, fonts in points, texts in UTF-8. Each front end turns them into its
// own pixels, colours and strings where it uses them. The controls' names (lstpari, Command2, Label2 ...) are
// the game's own: docs/layout.md, "The names the game keeps", says what each one is.

#include <array>
#include <cstdint>

#include "core/game_state.h"
#include "core/game_view.h"

namespace vellatro::layout {

inline constexpr int kTwipsPerInch = 1440;

// Nearest pixel, halves away from zero: 15 twips make a pixel at 96 dpi.
constexpr int TwipsToPixels(int twips, double dpi) {
  const double pixels = twips * dpi / kTwipsPerInch;
  return static_cast<int>(pixels >= 0 ? pixels + 0.5 : pixels - 0.5);
}

struct Place {
  int left;
  int top;
  int width;
  int height;
};

// A place in pixels: left, top, width and height.
struct Pixels {
  int left;
  int top;
  int width;
  int height;
};

// Each edge rounded on its own, so that neighbours that touch in twips still touch in pixels.
constexpr Pixels PlaceInPixels(const Place& place, double dpiX, double dpiY) {
  const int left = TwipsToPixels(place.left, dpiX);
  const int top = TwipsToPixels(place.top, dpiY);
  return {left, top, TwipsToPixels(place.left + place.width, dpiX) - left,
          TwipsToPixels(place.top + place.height, dpiY) - top};
}

// Written as calls in the tables below, which keeps their rows packed.
constexpr Place At(int left, int top, int width, int height) { return {left, top, width, height}; }

struct Point {
  int left;
  int top;
};

using Rgb = std::uint32_t;
// The system's button-text colour, as labels have by default; no 0xRRGGBB value is this.
inline constexpr Rgb kSystemText = 0xFF000000U;

struct Font {
  double points;
  bool bold;
  bool italic;
};

constexpr Font Points(double points, bool bold = false, bool italic = false) {
  return {points, bold, italic};
}

inline constexpr const char* kTitle = "Drag&Drop- Vellatro";
// The menu bar's one menu and its one entry: credit lines, with no command.
inline constexpr const char* kCreditsMenu = "Autori: la squadra Vellatro";
inline constexpr const char* kCreditsEntry = "Disegni e suoni fatti da noi, numero per numero";
inline constexpr int kWindowWidth = 9480;  // outer size, frame, caption and menu bar included
inline constexpr int kWindowHeight = 9660;
inline constexpr Rgb kWindowBackground = 0xFFC0FF;
inline constexpr int kStatusBarHeight = 300;
inline constexpr int kStatusClockWidth = kTwipsPerInch;  // the first panel, one inch
inline constexpr Font kSystemFont = Points(8.25);

struct List {
  const char* name;
  ListId id;
  Place place;
  Rgb background;
  Rgb text;
  Font font;
  const char* accessible;
};

inline constexpr std::array kLists{
    List{"numeri", ListId::Numbers, At(2880, 1200, 3615, 5580), 0x80FFFF, 0x000000, Points(30),
         "Numeri da smistare"},
    List{"lstdispari", ListId::NotDivisible, At(120, 1320, 2715, 1440), 0xC000C0, 0xFFFFFF, Points(30, true),
         "Numeri non divisibili per 3"},
    List{"lstpari", ListId::Divisible, At(6600, 1320, 2715, 1440), 0x8080FF, 0xFFFFFF, Points(30, true),
         "Numeri divisibili per 3"},
};

enum Look : unsigned {
  kPlain = 0,
  kBorder = 1U << 0U,
  kCentred = 1U << 1U,
  kSizedToText = 1U << 2U,  // whenever the text changes
  kWrap = 1U << 3U,
};

// Labels draw no background of their own: the window shows through them.
struct Label {
  const char* name;
  Place place;
  const char* text;  // the text it is drawn with; for one showing a text of the game, until the game speaks
  bool showsGameText;
  TextId gameText;
  Font font;
  Rgb colour;
  unsigned looks;
  // For a label showing a text of the game: what the text is, so a screen reader can say it before it.
  const char* role;

  constexpr bool Has(Look look) const { return (looks & look) != 0U; }
};

// The design's colours, low contrast on the pink window and all: kept on purpose (docs/quirks.md).
inline constexpr Rgb kBlue = 0x0000FF;
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kGreen = 0x008000;
inline constexpr Rgb kPurple = 0xC000C0;

inline constexpr std::array kLabels{
    Label{"Label3", At(120, 360, 2535, 855), "Qui i numeri NON divisibili per 3", false, TextId(),
          Points(12, true), kSystemText, kBorder | kCentred | kWrap, nullptr},
    Label{"Label2", At(6600, 3000, 2895, 735), "Qui SOLO i numeri divisibili per 3", false, TextId(),
          Points(12, true), kSystemText, kBorder | kCentred | kWrap, nullptr},
    Label{"Label5", At(3120, 0, 3015, 495), "Tempo restante", false, TextId(), Points(18), kBlue,
          kBorder | kCentred, nullptr},
    Label{"tempo", At(3600, 480, 1815, 615), "Label1", true, TextId::Clock, Points(13.5), kRed,
          kBorder | kCentred, "Tempo restante"},
    Label{"Label4", At(0, 4560, 2865, 495), "Punti realizzati", false, TextId(), Points(18, true, true),
          kSystemText, kBorder | kCentred | kSizedToText, nullptr},
    Label{"Lblpunteggio", At(960, 5280, 1050, 435), "Label1", true, TextId::Score, Points(15, true), kBlue,
          kBorder | kSizedToText, "Punti realizzati"},
    Label{"Label6", At(6720, 4920, 2415, 615), "Sfidante attuale", false, TextId(), Points(13.5, true), kBlue,
          kCentred, nullptr},
    Label{"lblnome1", At(7560, 5640, 585, 360), "", true, TextId::PlayerName, Points(13.5, true), kGreen,
          kSizedToText, "Sfidante attuale"},
    Label{"Label12", At(120, 7560, 2295, 375), "Il record  \u00e8 di ", false, TextId(), Points(18), kPurple,
          kPlain, nullptr},
    Label{"lblnome", At(2400, 7560, 990, 435), "nome", true, TextId::RecordHolder, Points(18, true), kBlue,
          kSizedToText, "Chi ha il record"},
    Label{"Label13", At(7440, 7560, 1455, 435), "con punti", false, TextId(), Points(18), kPurple,
          kSizedToText, nullptr},
    Label{"lblpunti", At(9000, 7560, 195, 435), "0", true, TextId::RecordScore, Points(18), kPurple,
          kSizedToText, "Punti del record"},
};

// Our own pictures; each front end keeps them in its own form.
enum class Picture { NoEntry, NewNumbersBar, Butterfly, Hand, Italy };

// picIcon 0..10, each 480 x 480; 0 is the hand, the others butterflies.
inline constexpr int kIconSide = 480;

// A picture button's picture: its size in twips, or, for one drawn at its own size on every screen, in
// pixels.
struct ButtonPicture {
  Picture picture;
  int width;
  int height;
  bool inPixels;
};

// The "Nuovi numeri" bar is wider than its button, which shows its middle, as a picture button does.
inline constexpr int kNewNumbersBarWidth = 230;
inline constexpr int kNewNumbersBarHeight = 40;

struct Button {
  const char* name;
  Place place;
  Rgb background;
  const char* caption;
  Font font;
  const char* tooltip;  // nullptr: none
  const char* accessible;
  ButtonPicture picture;
};

// Its name starts with the caption a speech-input user reads aloud to press it.
inline constexpr const char* kExitName = "Exit, esci dal gioco";
// The trailing space is part of it.
inline constexpr const char* kExitTooltip = "Ti prego resta ancora, forse riuscirai a farmi uscire ";
inline constexpr auto kExit = Button{"cmdExit",          At(7560, 120, 1815, 975),
                                     0xFFC080,           "E&xit",
                                     Points(8.25, true), kExitTooltip,
                                     kExitName,          {Picture::NoEntry, kIconSide, kIconSide, false}};
inline constexpr auto kNewNumbers =
    Button{"Command2",     At(6960, 6360, 1935, 975),
           0x00FF00,       "Nuovi numeri",
           kSystemFont,    nullptr,
           "Nuovi numeri", {Picture::NewNumbersBar, kNewNumbersBarWidth, kNewNumbersBarHeight, true}};
inline constexpr std::array kButtons{kExit, kNewNumbers};

inline constexpr const char* kHelp =
    "Usa il mouse (Drag & drop -Clicca sui numeri tieni premuto e sposta il mouse su uno dei due pannelli a "
    "fianco)";

inline constexpr std::array<Point, kIconCount> kIconPlaces{{
    {2160, 5880},
    {2520, 360},
    {1200, 5760},
    {480, 240},  // inside icon 2, beyond its 480 x 480 area: it never shows (kept on purpose: docs/quirks.md)
    {1680, 3600},
    {720, 7440},
    {5760, 6960},
    {6840, 5640},
    {7320, 4320},
    {5280, 7680},
    {3240, 7080},
}};
inline constexpr int kHandIcon = 0;
inline constexpr int kIconInsideAnother = 3;
inline constexpr int kIconHoldingAnother = 2;
inline constexpr Rgb kIconDesignBackground = 0x00FFFF;

}  // namespace vellatro::layout
