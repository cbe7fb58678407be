#include "settings/damagedfile.h"

#include <QFileInfo>

QString damagedFilePath(const QString &path, const QDateTime &when)
{
    const QString base = path + QLatin1String(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Two damaged files within one second keep both copies.
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}
