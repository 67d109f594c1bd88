// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellatro {

// Decimal digits with "-" before a negative value, so 0 gives "0" and -7 gives "-7".
std::string NumberText(long long value) { return std::to_string(value); }

std::string TwoDigits(long long value) {
  // Pads the digits of the magnitude, then puts the sign back in front: -5 becomes "05" and then
  // "-05", and 123 stays "123".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

std::int32_t LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // A "+" is consumed but leaves the value positive; a sign with no digits after it gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0.0;
  // Digits build up in a double, so a digit run of any length cannot wrap an integer; a very large
  // value is clamped below.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10.0 + (text[i] - '0');
  // A fraction needs no digits before the point: ".5" reads as 0.5, which rounds to 0.
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10.0) {
      value += (text[i] - '0') * scale;
    }
  }
  if (negative) value = -value;
  // Half to even, as the numbers were always rounded; beyond the range the nearest bound.
  const double rounded = std::nearbyint(value);
  // Both int32 bounds are exact in a double, so anything at or past a bound returns that bound,
  // and the cast below always gets an in-range value.
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(rounded);
}

namespace {

// Length of the UTF-8 sequence starting at text[i] and its code point; 0 when the bytes are not valid.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // Lead bytes 0xC0 and 0xC1 pass this test, but the minimum check below rejects what they encode:
  // C0 80 decodes to 0, which is below 0x80.
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    codePoint = lead & 0x1FU;
    minimum = 0x80;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    codePoint = lead & 0x0FU;
    minimum = 0x800;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    codePoint = lead & 0x07U;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0U) != 0x80U) return 0;
    codePoint = (codePoint << 6U) | (byte(i + k) & 0x3FU);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x85;
}

}  // namespace

std::string CleanName(std::string_view typed) {
  std::string clean;
  clean.reserve(std::min(typed.size(), kMaxNameBytes));
  for (std::size_t i = 0; i < typed.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(typed, i, codePoint);
    // An invalid byte is dropped on its own, so the byte after it is tried as a new lead.
    if (length == 0) {
      ++i;
      continue;
    }
    if (!IsControl(codePoint)) {
      // Stops at the first character that would not fit, instead of skipping it. The result is
      // therefore a prefix of the cleaned text that never splits a character.
      if (clean.size() + length > kMaxNameBytes) break;
      clean.append(typed.substr(i, length));
    }
    i += length;
  }
  return clean;
}

std::int16_t AddClamped(std::int16_t value, int delta) {
  // The sum is taken in int so it can pass the 16-bit range before clamping: 32767 + 1 gives
  // 32767, and -32768 - 3 gives -32768.
  const int sum = value + delta;
  if (sum > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (sum < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(sum);
}

}  // namespace vellatro
