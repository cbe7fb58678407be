// libFuzzer target for the project list's JSON reader: any bytes the service
// might send, read the way the feed reads them.
#include "quickaction/jsonreader.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    bool ok = false;
    const QVariant value = JsonReader::parse(text, &ok);
    // Walk the result so that every element is touched.
    (void)value.toList().size();
    (void)value.toMap().size();
    return 0;
}
