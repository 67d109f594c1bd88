// SPDX-License-Identifier: GPL-3.0-or-later
// Cleaning a typed name: whatever the bytes, the result is valid UTF-8 without control characters, fits a
// record file, keeps the typed characters in their order, and cleaning it again changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/numbers.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Decodes strictly (no overlong forms, no surrogates, nothing past U+10FFFF), independently of the game's
// own decoder; calls each code point, and returns false at the first invalid byte.
template <class Visit>
bool EachCodePoint(std::string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t point = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) return false;
      point = (point << 6U) | (next & 0x3FU);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    visit(point);
    i += length;
  }
  return true;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// Every byte of part appears in whole, in the same order.
bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  const std::string clean = vellatro::CleanName(typed);
  bool anyControl = false;
  Require(EachCodePoint(clean, [&](char32_t c) { anyControl = anyControl || IsControl(c); }));
  Require(!anyControl);
  Require(clean.size() <= vellatro::kMaxNameBytes);
  Require(IsSubsequence(clean, typed));
  Require(vellatro::CleanName(clean) == clean);
  // A name with nothing to remove, short enough, is kept as typed.
  bool typedControl = false;
  const bool typedValid =
      EachCodePoint(typed, [&](char32_t c) { typedControl = typedControl || IsControl(c); });
  if (typedValid && !typedControl && typed.size() <= vellatro::kMaxNameBytes) Require(clean == typed);
  return 0;
}
