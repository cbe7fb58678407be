#pragma once

#include <QString>

// Encodes text as a single-quoted JavaScript string literal that no input can
// end early: quotes, backslashes, line breaks, U+2028/U+2029 and every other
// control character are escaped. The page receives exactly `text`.
QString jsStringLiteral(const QString &text);
