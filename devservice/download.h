#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The files behind /download: any number of bytes of one repeating 64-byte
// line, produced on the fly so that even huge files cost no memory, and the
// same at every offset so a test can check what arrived.
namespace DownloadContent
{

constexpr char Line[] = "Kestrelhub stand-in download, the same 64 bytes again and again\n";
constexpr std::size_t LineSize = sizeof(Line) - 1;
constexpr std::size_t ChunkSize = 64 * 1024;

// ChunkSize bytes of content that starts at this offset of the file.
const char *chunkAt(std::uint64_t offset);

// The response header that makes a browser save the body as this file. The
// name goes out twice: percent-encoded and exact in filename*, and as a
// plain-ASCII fallback in filename, so no name can break the header.
std::string contentDisposition(const std::string &fileName);

} // namespace DownloadContent
