// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own texts, exactly as the player sees them. The layout table's captions stay in the layout
// table (window/layout.h), beside the controls they name.

#include <string>
#include <system_error>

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
// The page's button that starts a new game once one has ended (a browser tab stays open).
inline constexpr const char* kPlayAgain = "Gioca ancora";

// Why a record file could not be read or written, after its path in a box.
inline constexpr const char* kReasonMissing = "il file o la cartella non esiste";
inline constexpr const char* kReasonFileMissing = "il file non esiste";
inline constexpr const char* kReasonFolderMissing = "la cartella non esiste";
inline constexpr const char* kReasonDenied = "permesso negato";
inline constexpr const char* kReasonReadOnly = "il disco \u00e8 in sola lettura";
inline constexpr const char* kReasonWriteProtected = "il disco \u00e8 protetto da scrittura";
inline constexpr const char* kReasonFull = "il disco \u00e8 pieno";
inline constexpr const char* kReasonFolderInPlace = "al suo posto c'\u00e8 una cartella";
inline constexpr const char* kReasonFileInPlace = "un file occupa il posto di una cartella";
inline constexpr const char* kReasonNotAFile = "non \u00e8 un file normale";
inline constexpr const char* kReasonTooLargeForRecord =
    "\u00e8 troppo grande per essere un record (pi\u00f9 di 64 KiB)";
inline constexpr const char* kReasonTooLarge = "il file \u00e8 troppo grande";
inline constexpr const char* kReasonPathTooLong = "il percorso \u00e8 troppo lungo";
inline constexpr const char* kReasonBadName = "il nome del file non \u00e8 valido";
inline constexpr const char* kReasonInUse = "il file \u00e8 in uso da un altro programma";
inline constexpr const char* kReasonNotReady = "l'unit\u00e0 non \u00e8 pronta";
inline constexpr const char* kReasonDisk = "errore di lettura o scrittura sul disco";
inline constexpr const char* kReasonTooManyOpen = "troppi file aperti";
inline constexpr const char* kReasonNetwork = "la cartella di rete non risponde";
// Followed by the code's number: "n. " for a POSIX errno, none for a Windows code, as each was always shown.
inline constexpr const char* kReasonSystemErrno = "errore di sistema n. ";
inline constexpr const char* kReasonSystemCode = "errore di sistema ";

// The words for a failed file operation's code (a system's or a FileError).
std::string ReasonFor(std::error_code error);

inline constexpr const char* kLaserFile = "laser.wav";
inline constexpr const char* kExplosionFile = "esplosi.wav";

}  // namespace vellatro::texts
