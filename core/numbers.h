// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between numbers and the texts the game shows and stores.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/record_store.h"

namespace vellatro {

// Decimal, no leading zeros, "-" before a negative number.
std::string NumberText(long long value);

// At least two digits, leading zeros added ("05").
std::string TwoDigits(long long value);

// The number at the start of text (spaces skipped, an optional sign, digits, an optional fraction),
// rounded half to even to a 32-bit integer; 0 when text starts with no number.
std::int32_t LeadingNumber(std::string_view text);

// The name as typed, without control characters (line breaks, tabs, C1 controls, line and paragraph
// separators) and with invalid UTF-8 bytes dropped, so that it is stored as one line; cut after its last
// whole character within kMaxNameBytes. Cleaning a clean name changes nothing.
std::string CleanName(std::string_view typed);

// value + delta kept inside the 16-bit range.
std::int16_t AddClamped(std::int16_t value, int delta);

}  // namespace vellatro
