/*
 * Reformats crash dump file names and writes numbers using fixed buffers and no allocation.
 * toUuidPath checks the name's shape with hasLayout and isHexDigit, then copies the path and moves
 * one hyphen. formatDecimal builds the digits backwards in a local array and copies them out
 * reversed.
 */
#include "crash/dumpname.h"

namespace DumpName {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Checks the id at `id` against a hyphen layout such as {8, 13, 18, 27}.
bool hasLayout(const char *id, const std::size_t (&hyphens)[4])
{
    std::size_t next = 0;
    for (std::size_t i = 0; i < IdLength; ++i) {
        if (next < 4 && i == hyphens[next]) {
            if (id[i] != '-')
                return false;
            ++next;
        } else if (!isHexDigit(id[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool toUuidPath(const char *libraryPath, char *out, std::size_t outSize)
{
    if (outSize > 0)
        out[0] = '\0';
    if (!libraryPath)
        return false;
    std::size_t length = 0;
    while (libraryPath[length])
        ++length;
    const std::size_t suffixLength = sizeof(Suffix) - 1;
    // The path must hold at least a 36-character id plus ".dmp", and out needs room for the whole
    // path and its terminator.
    if (length < IdLength + suffixLength || length + 1 > outSize)
        return false;
    const std::size_t idStart = length - suffixLength - IdLength;
    // The id must be the whole file name: either the path begins with it or a slash comes right
    // before it.
    if (idStart > 0 && libraryPath[idStart - 1] != '/')
        return false;
    for (std::size_t i = 0; i < suffixLength; ++i) {
        if (libraryPath[length - suffixLength + i] != Suffix[i])
            return false;
    }
    static constexpr std::size_t libraryLayout[4] = {8, 13, 18, 27};
    if (!hasLayout(libraryPath + idStart, libraryLayout))
        return false;

    // Move the fourth hyphen four digits to the left.
    for (std::size_t i = 0; i <= length; ++i)
        out[i] = libraryPath[i];
    char *id = out + idStart;
    // The four digits at 23 to 26 move to 24 to 27 and overwrite the old hyphen, and 23 takes the
    // new hyphen, so the groups 8-4-4-8-8 become 8-4-4-4-12.
    for (std::size_t i = 27; i >= 24; --i)
        id[i] = id[i - 1];
    id[23] = '-';
    return true;
}

std::size_t formatDecimal(long value, char *out, std::size_t outSize)
{
    char digits[24];
    std::size_t count = 0;
    // Work with negative numbers so that the smallest long needs no special case.
    long rest = value < 0 ? value : -value;
    do {
        // rest is zero or negative, so rest % 10 lies in -9..0 and '0' minus it is a digit; -123
        // gives '3', '2', '1'.
        digits[count++] = char('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    // For example -45 has two digits and a sign, so its length is 3 and it needs an outSize of at
    // least 4.
    const std::size_t length = count + (value < 0 ? 1 : 0);
    if (length + 1 > outSize)
        return 0;
    std::size_t at = 0;
    if (value < 0)
        out[at++] = '-';
    while (count > 0)
        out[at++] = digits[--count];
    out[at] = '\0';
    return length;
}

} // namespace DumpName
