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
inline constexpr const char* kClockAtZero = "00:00:00";
inline constexpr const char* kLaserFile = "laser.wav";
inline constexpr const char* kExplosionFile = "esplosi.wav";
inline constexpr const char* kScoreFile = "aparidrop.txt";
inline constexpr const char* kNameFile = "paridrop.txt";

}  // namespace vellatro::texts
