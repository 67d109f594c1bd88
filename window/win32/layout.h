#pragma once
// The main window's layout: places in twips (1/1440 inch) from the client area's top left, fonts in points,
// colours as RGB. The window turns them into pixels at its current resolution.

#include <array>

#include "core/game_view.h"
#include "platform/win32/win32_api.h"

namespace vellatro::win32 {

struct Twips {
  int left;
  int top;
  int width;
  int height;
};

// Nearest pixel: 15 twips to a pixel at 96 dots per inch.
constexpr int TwipsToPixels(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 720) / 1440 : (scaled - 720) / 1440);
}

struct FontLook {
  double points;
  bool bold;
  bool italic;
};

constexpr COLORREF kSystemText = CLR_INVALID;  // the system's button-text colour, as labels have by default

inline constexpr int kWindowWidth = 9480;  // outer size, frame and caption included
inline constexpr int kWindowHeight = 9660;
inline constexpr COLORREF kWindowBack = RGB(0xFF, 0xC0, 0xFF);
inline constexpr int kStatusHeight = 300;
inline constexpr int kStatusClockWidth = 1440;  // one inch

struct ListLook {
  ListId list;
  Twips place;
  COLORREF back;
  COLORREF text;
  FontLook font;
};

inline constexpr std::array<ListLook, 3> kLists{{
    {ListId::Numbers, {2880, 1200, 3615, 5580}, RGB(0x80, 0xFF, 0xFF), RGB(0, 0, 0), {30, false, false}},
    {ListId::NotDivisible,
     {120, 1320, 2715, 1440},
     RGB(0xC0, 0x00, 0xC0),
     RGB(0xFF, 0xFF, 0xFF),
     {30, true, false}},
    {ListId::Divisible,
     {6600, 1320, 2715, 1440},
     RGB(0x80, 0x80, 0xFF),
     RGB(0xFF, 0xFF, 0xFF),
     {30, true, false}},
}};

// Labels draw no background of their own: the window shows through them.
struct LabelLook {
  const wchar_t* text;  // fixed caption; nullptr for the ones showing a text of the game
  bool showsGameText;
  TextId gameText;
  Twips place;
  FontLook font;
  COLORREF colour;
  bool border;
  bool centred;
  bool sizedToText;
};

inline constexpr COLORREF kBlue = RGB(0x00, 0x00, 0xFF);
inline constexpr COLORREF kRed = RGB(0xFF, 0x00, 0x00);
inline constexpr COLORREF kGreen = RGB(0x00, 0x80, 0x00);
inline constexpr COLORREF kPurple = RGB(0xC0, 0x00, 0xC0);

inline constexpr std::array<LabelLook, 12> kLabels{{
    // Label3, Label2: the headings of the two target lists.
    {L"Metti qui i numeri NON divisibili per 3",
     false,
     {},
     {120, 360, 2535, 855},
     {12, true, false},
     kSystemText,
     true,
     true,
     false},
    {L"Metti qui solo i numeri divisibili per 3",
     false,
     {},
     {6600, 3000, 2895, 735},
     {12, true, false},
     kSystemText,
     true,
     true,
     false},
    // Label5, tempo
    {L"Tempo restante", false, {}, {3120, 0, 3015, 495}, {18, false, false}, kBlue, true, true, false},
    {nullptr, true, TextId::Clock, {3600, 480, 1815, 615}, {13.5, false, false}, kRed, true, true, false},
    // Label4, Lblpunteggio
    {L"Punti realizzati", false, {}, {0, 4560, 2865, 495}, {18, true, true}, kSystemText, true, true, true},
    {nullptr, true, TextId::Score, {960, 5280, 1050, 435}, {15, true, false}, kBlue, true, false, true},
    // Label6, lblnome1
    {L"Sfidante attuale", false, {}, {6720, 4920, 2415, 615}, {13.5, true, false}, kBlue, false, true, false},
    {nullptr,
     true,
     TextId::PlayerName,
     {7560, 5640, 585, 360},
     {13.5, true, false},
     kGreen,
     false,
     false,
     true},
    // Label12, lblnome, Label13, lblpunti
    {L"Il record  è di ",
     false,
     {},
     {120, 7560, 2295, 375},
     {18, false, false},
     kPurple,
     false,
     false,
     false},
    {nullptr,
     true,
     TextId::RecordHolder,
     {2400, 7560, 990, 435},
     {18, true, false},
     kBlue,
     false,
     false,
     true},
    {L"con punti", false, {}, {7440, 7560, 1455, 435}, {18, false, false}, kPurple, false, false, true},
    {nullptr,
     true,
     TextId::RecordScore,
     {9000, 7560, 195, 435},
     {18, false, false},
     kPurple,
     false,
     false,
     true},
}};

inline constexpr Twips kExitPlace{7560, 120, 1815, 975};
inline constexpr Twips kNewNumbersPlace{6960, 6360, 1935, 975};
inline constexpr COLORREF kExitBack = RGB(0xFF, 0xC0, 0x80);
inline constexpr COLORREF kNewNumbersBack = RGB(0x00, 0xFF, 0x00);
inline constexpr FontLook kExitFont{8.25, true, false};
inline constexpr FontLook kNewNumbersFont{8.25, false, false};
inline constexpr FontLook kStatusFont{8.25, false, false};

// picIcon 0..10, each 480 x 480; icon 3 lies inside icon 2, outside its area.
inline constexpr int kIconSize = 480;
inline constexpr std::array<POINT, 11> kIconPlaces{{
    {2160, 5880},
    {2520, 360},
    {1200, 5760},
    {480, 240},
    {1680, 3600},
    {720, 7440},
    {5760, 6960},
    {6840, 5640},
    {7320, 4320},
    {5280, 7680},
    {3240, 7080},
}};
inline constexpr int kIconInsideIcon2 = 3;
inline constexpr COLORREF kIconDesignBack = RGB(0x00, 0xFF, 0xFF);

}  // namespace vellatro::win32
