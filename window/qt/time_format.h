// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar's clock shows hours and minutes only, whatever the locale's short time format holds.

#include <QString>

namespace vellatro {

// The format without its seconds field and the ':' or '.' before it: "HH:mm:ss" gives "HH:mm". Plain
// string work rather than a regular expression, whose compiler alone would cost the program half a
// megabyte of memory.
inline QString WithoutSeconds(QString format) {
  for (qsizetype at = format.indexOf(QLatin1Char('s')); at >= 0; at = format.indexOf(QLatin1Char('s'), at)) {
    qsizetype end = at;
    while (end < format.size() && format[end] == QLatin1Char('s')) ++end;
    if (at > 0 && (format[at - 1] == QLatin1Char(':') || format[at - 1] == QLatin1Char('.'))) --at;
    format.remove(at, end - at);
  }
  return format;
}

}  // namespace vellatro
