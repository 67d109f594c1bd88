// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the game fuzzer writes bytes into its messages and traces: control bytes escaped, long texts cut.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vellatro::fuzzing {

inline std::string Show(const std::string& text, std::size_t limit = 160) {
  std::string shown;
  for (const char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  if (text.size() > limit) shown += "...(" + std::to_string(text.size()) + " bytes)";
  return "\"" + shown + "\"";
}

// GAME_FUZZER_TRACE=1 prints what the game did, to see what a seed plays.
inline bool Tracing() {
  static const bool tracing = std::getenv("GAME_FUZZER_TRACE") != nullptr;
  return tracing;
}

}  // namespace vellatro::fuzzing
