#include "diagnostics/tararchive.h"

#include <cstring>

namespace TarArchive {

namespace {

constexpr int BlockSize = 512;
constexpr int NameSize = 100;

// A number as the format wants it: octal digits, zero-padded, then a null.
void putOctal(char *field, int size, qint64 value)
{
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(size - 1, '0');
    std::memcpy(field, digits.constData(), size_t(size - 1));
    field[size - 1] = '\0';
}

QByteArray header(const QByteArray &name, qint64 size, qint64 modified)
{
    QByteArray block(BlockSize, '\0');
    char *h = block.data();
    std::memcpy(h, name.constData(), size_t(name.size()));
    putOctal(h + 100, 8, 0644);       // mode
    putOctal(h + 108, 8, 0);          // owner
    putOctal(h + 116, 8, 0);          // group
    putOctal(h + 124, 12, size);      // size
    putOctal(h + 136, 12, modified);  // modification time
    std::memset(h + 148, ' ', 8);     // checksum, counted as spaces
    h[156] = '0';                     // a regular file
    std::memcpy(h + 257, "ustar", 6); // magic with its null
    std::memcpy(h + 263, "00", 2);    // version
    unsigned checksum = 0;
    for (int i = 0; i < BlockSize; ++i)
        checksum += static_cast<unsigned char>(h[i]);
    const QByteArray sum = QByteArray::number(checksum, 8).rightJustified(6, '0');
    std::memcpy(h + 148, sum.constData(), 6);
    h[154] = '\0';
    h[155] = ' ';
    return block;
}

} // namespace

QByteArray build(const QList<Entry> &entries)
{
    QByteArray archive;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        if (name.isEmpty() || name.size() > NameSize)
            return QByteArray();
        const qint64 modified = entry.modified.isValid() ? entry.modified.toSecsSinceEpoch() : 0;
        archive += header(name, entry.data.size(), qMax<qint64>(0, modified));
        archive += entry.data;
        const int padding = (BlockSize - entry.data.size() % BlockSize) % BlockSize;
        archive += QByteArray(padding, '\0');
    }
    // The end: two empty blocks.
    archive += QByteArray(2 * BlockSize, '\0');
    return archive;
}

} // namespace TarArchive
