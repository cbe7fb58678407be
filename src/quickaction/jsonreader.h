#pragma once

#include <QString>
#include <QVariant>

// The small JSON reader of the project list. It is lenient on purpose, and
// the service's answers rely on it: commas are optional and may repeat, a
// member name's first character is skipped whatever it is, integers keep
// their width ("-5" is an int, 3000000000 an unsigned int) and a number it
// cannot read as an integer or a decimal ("1e5") stays text.
namespace JsonReader
{

// Objects and arrays nested deeper than this make the read fail, so hostile
// input cannot exhaust the stack.
inline constexpr int MaxDepth = 512;

// Reads one value from the start of `text`; anything after it is ignored.
// On failure returns an empty value (or the empty container being read) and
// sets *ok to false.
QVariant parse(const QString &text, bool *ok);

} // namespace JsonReader
