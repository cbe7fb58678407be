#pragma once

#include <cstddef>

// Pure helpers for the crash path. Everything here is safe inside a signal
// handler: no allocation, no locks, no stdio.
namespace DumpName {

// Length of a dump id: 32 hexadecimal digits and four hyphens.
inline constexpr std::size_t IdLength = 36;
inline constexpr char Suffix[] = ".dmp";

// The crash library names a dump "<folder>/<8>-<4>-<4>-<8>-<8>.dmp". Writes
// the same path into `out` with the id in the usual UUID grouping,
// "<8>-<4>-<4>-<4>-<12>" (the hexadecimal digits keep their order). Returns
// false, leaving `out` an empty string when it has room for one, when the
// path does not end in such a name or does not fit.
bool toUuidPath(const char *libraryPath, char *out, std::size_t outSize);

// Writes `value` in decimal, null-terminated; returns the number of digits
// (and sign) written, or 0 when `out` is too small.
std::size_t formatDecimal(long value, char *out, std::size_t outSize);

} // namespace DumpName
