/*
 * Serves the bytes of any file offset from one static buffer of the repeated line, and builds the
 * Content-Disposition value for a download name. Both functions are pure apart from that buffer,
 * which is built once on the first call to chunkAt.
 */
#include "download.h"

#include <array>

// chunkAt relies on this: the offset within a line is offset % LineSize, and the buffer spare tail
// is exactly one line.
static_assert(DownloadContent::LineSize == 64, "the content line must be 64 bytes long");
static_assert(DownloadContent::ChunkSize % DownloadContent::LineSize == 0, "chunks must hold whole lines");

namespace DownloadContent
{

const char *chunkAt(std::uint64_t offset)
{
    // One chunk plus one line, so that a chunk may start anywhere in a line.
    static const std::array<char, ChunkSize + LineSize> buffer = [] {
        std::array<char, ChunkSize + LineSize> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = Line[i % LineSize];
        return bytes;
    }();
    return buffer.data() + offset % LineSize;
}

std::string contentDisposition(const std::string &fileName)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string fallback;
    std::string encoded;
    for (const unsigned char c : fileName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_' || c == '(' || c == ')';
        // Each byte of a multi-byte UTF-8 character becomes its own '_', so the fallback only
        // keeps the name's length in bytes.
        fallback += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? char(c) : '_';
        if (plain) {
            encoded += char(c);
        } else {
            encoded += '%';
            // Each byte is written as two uppercase hex digits, so a space (0x20) becomes %20.
            encoded += Hex[c >> 4];
            encoded += Hex[c & 0x0f];
        }
    }
    return "attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + encoded;
}

} // namespace DownloadContent
