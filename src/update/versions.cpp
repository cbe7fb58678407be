/*
 * Two version orders. compareVersions splits on dots and compares the parts as integers.
 * compareAppcastVersions splits each version into runs of digits, runs of other characters, and
 * single separators, then compares run by run. Numbers compare by value whatever their length,
 * strings by their UTF-8 bytes, and runs of different kinds by a fixed rank.
 */
#include "update/versions.h"

#include <QStringList>
#include <QVector>

bool compareVersions(const QString &x, const QString &y)
{
    const QStringList xs = x.split(QLatin1Char('.'));
    const QStringList ys = y.split(QLatin1Char('.'));
    const int common = qMin(xs.size(), ys.size());
    for (int i = 0; i < common; ++i) {
        // toInt yields 0 for non-numbers and for values beyond int, so "1.x" ties with "1.0".
        const int a = xs.at(i).toInt(nullptr, 10);
        const int b = ys.at(i).toInt(nullptr, 10);
        if (a != b)
            return a > b;
    }
    // On a tie over the shared parts the longer version wins, so "1.0" is newer than "1".
    return xs.size() > ys.size();
}

namespace
{

enum class CharType { Separator, Number, String };

CharType typeOfChar(QChar c)
{
    if (c.isSpace() || c.isPunct() || c == QLatin1Char('.'))
        return CharType::Separator;
    if (c.isDigit())
        return CharType::Number;
    return CharType::String;
}

QStringList splitVersion(const QString &version)
{
    QStringList parts;
    QString current;
    CharType currentType = CharType::String;
    for (const QChar c : version) {
        const CharType type = typeOfChar(c);
        // Digit runs and other runs keep growing while the kind holds, but separators never merge:
        // "1.0b2" splits into "1", ".", "0", "b", "2".
        if (!current.isEmpty() && type == currentType && type != CharType::Separator) {
            current.append(c);
            continue;
        }
        if (!current.isEmpty())
            parts.append(current);
        current = QString(c);
        currentType = type;
    }
    if (!current.isEmpty())
        parts.append(current);
    return parts;
}

CharType typeOfPart(const QString &part)
{
    if (part == QLatin1String("."))
        return CharType::Separator;
    // part is never empty, because splitVersion appends only non-empty runs.
    const QChar first = part.at(0);
    if (first.isDigit())
        return CharType::Number;
    if (first.isSpace() || first.isPunct())
        return CharType::Separator;
    return CharType::String;
}

// Decimal value of a run of digits. Digit runs can be any length, so they are
// compared by their digits rather than converted into a fixed-size integer.
int compareNumbers(const QString &a, const QString &b)
{
    // Leading zeros are dropped but the last digit is kept, so "007" reads "7" and "000" reads
    // "0".
    auto significant = [](const QString &digits) {
        int i = 0;
        while (i < digits.size() - 1 && digits.at(i).digitValue() == 0)
            ++i;
        return digits.mid(i);
    };
    const QString x = significant(a);
    const QString y = significant(b);
    // Without leading zeros, more digits means a larger number: "10" beats "9" with no conversion
    // and no overflow.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    for (int i = 0; i < x.size(); ++i) {
        const int dx = x.at(i).digitValue();
        const int dy = y.at(i).digitValue();
        if (dx != dy)
            return dx < dy ? -1 : 1;
    }
    return 0;
}

} // namespace

VersionOrder compareAppcastVersions(const QString &a, const QString &b)
{
    const QStringList as = splitVersion(a);
    const QStringList bs = splitVersion(b);
    const int common = qMin(as.size(), bs.size());
    for (int i = 0; i < common; ++i) {
        const QString &pa = as.at(i);
        const QString &pb = bs.at(i);
        const CharType ta = typeOfPart(pa);
        const CharType tb = typeOfPart(pb);
        if (ta == tb) {
            int order = 0;
            if (ta == CharType::Number)
                order = compareNumbers(pa, pb);
            else if (ta == CharType::String)
                order = qBound(-1, pa.toUtf8().compare(pb.toUtf8()), 1);
            if (order != 0)
                return order < 0 ? VersionOrder::Older : VersionOrder::Newer;
            continue;
        }
        // Between runs of different kinds a string ranks lowest, so "1.0b" is older than "1.0.1"
        // at the fourth run ("b" against ".").
        if (ta == CharType::String)
            return VersionOrder::Older;
        if (tb == CharType::String)
            return VersionOrder::Newer;
        // What remains is a number against a separator, and the separator side is older.
        return ta == CharType::Separator ? VersionOrder::Older : VersionOrder::Newer;
    }
    if (as.size() == bs.size())
        return VersionOrder::Same;
    // A trailing string marks a pre-release: "1.0b" is older than "1.0", while "1.0.1" is newer
    // because its extra run starts with ".".
    if (as.size() > bs.size())
        return typeOfPart(as.at(common)) == CharType::String ? VersionOrder::Older : VersionOrder::Newer;
    return typeOfPart(bs.at(common)) == CharType::String ? VersionOrder::Newer : VersionOrder::Older;
}
