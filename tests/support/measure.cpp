/*
 * Collects benchmark figures on Linux from /proc. processTree reads each process's parent from its
 * stat file and walks outward from this process, and processTreePssKiB adds up each member's
 * proportional set size from smaps_rollup. median sorts a copy and averages the two middle values
 * when the count is even; for example, {3, 1, 2, 10} gives (2 + 3) / 2 = 2.5, and an empty list
 * gives 0.
 */
#include "measure.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <unistd.h>

namespace Measure {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n == 0 ? 0 : (n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2);
}

QList<qint64> processTree()
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name in parentheses may itself contain spaces or ')', so fields are taken
        // from after the last ')' and its space. Field 0 is then the state and field 1 the parent
        // id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(pid, fields.at(1).toLongLong());
    }
    QList<qint64> tree{qint64(::getpid())};
    // A breadth-first walk: tree grows while it is being scanned, so children appended here are
    // visited in turn. This process stays first.
    for (int i = 0; i < tree.size(); ++i) {
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            if (it.value() == tree.at(i))
                tree << it.key();
        }
    }
    return tree;
}

qint64 rollupKiB(qint64 pid, const char *field)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.simplified().split(' ').value(1).toLongLong();
    }
    return 0;
}

qint64 processTreePssKiB()
{
    qint64 total = 0;
    for (qint64 pid : processTree())
        total += rollupKiB(pid, "Pss");
    return total;
}

} // namespace Measure
