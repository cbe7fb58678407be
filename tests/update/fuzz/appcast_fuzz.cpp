// Fuzz target: the appcast reader, fed in pieces as the network delivers
// them, and the version order applied to what it read.
#include "update/appcastparser.h"
#include "update/versions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the piece size, so streaming boundaries vary too.
    const int piece = 1 + data[0] % 64;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    AppcastParser parser;
    parser.clear();
    for (int i = 0; i < body.size(); i += piece)
        parser.addData(body.mid(i, piece));
    if (parser.parse() == AppcastParser::Result::Item) {
        const AppcastItem &item = parser.item();
        compareAppcastVersions(QStringLiteral("1.13"), item.enclosureVersion);
        compareAppcastVersions(item.enclosureVersion, item.title);
    }
    return 0;
}
