// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own texts, exactly as the player sees them.

namespace vellatro::texts {

inline constexpr const char* kAppTitle = "Vellatro";
inline constexpr const char* kAskName = "Come ti chiami?";
inline constexpr const char* kGreetingTail = " vediamo se sei un vero campione  ";
inline constexpr const char* kWrong = "Hai sbagliato";
inline constexpr const char* kWrongTitle = "Hai perso 3 punti";
inline constexpr const char* kFarewell = "Ciao a presto. Ore ";
inline constexpr const char* kFarewellTitle = "Data ";
inline constexpr const char* kChampion = "Ok ho registrato il tuo record, C A M P I O N E\"";
inline constexpr const char* kRecordUnreadable = "Non riesco a leggere il record:";
inline constexpr const char* kRecordUnreadableTail = "\n\nSi gioca lo stesso, partendo senza record.";
inline constexpr const char* kRecordUnwritable = "Non riesco a salvare il tuo record nel file ";
inline constexpr const char* kRecordUnwritableTail = ".\nIl record di prima resta com'era.";
inline constexpr const char* kRecordNotReadAtStart =
    ": all'avvio non si poteva leggere, e non lo sostituisco senza averlo letto";
inline constexpr const char* kRecordCompletedNextStart =
    ".\nAlla prossima partenza il gioco proverà a salvarlo per intero.";
inline constexpr const char* kClockAtZero = "00:00:00";
// How to play without the mouse, for the number list's tooltip and a screen reader.
inline constexpr const char* kNumbersKeys =
    "Frecce su e gi\u00f9: scegli il numero. Freccia a destra: divisibile per 3. Freccia a sinistra: non "
    "divisibile. Se la lista \u00e8 vuota, Invio o Spazio: nuovi numeri.";
inline constexpr const char* kLaserFile = "laser.wav";
inline constexpr const char* kExplosionFile = "esplosi.wav";

}  // namespace vellatro::texts
