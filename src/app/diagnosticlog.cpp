/*
 * Keeps two views of the program's messages under one mutex: a numbered log of only the first
 * MaxEntries messages, and a rolling list of the latest RecentLines timestamped lines. install
 * routes Qt's messages through handler into record, and text and recentText read the two views.
 */
#include "app/diagnosticlog.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QMutexLocker>
#include <QtGlobal>
#include <cstdio>

namespace DiagnosticLog {
namespace {

// Function-local statics are built on their first call, so record never meets an unconstructed
// object, whatever the call order.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &logText()
{
    static QString log;
    return log;
}

QStringList &recentLines()
{
    static QStringList lines;
    return lines;
}

int &entryCount()
{
    static int count = 0;
    return count;
}

// Set to echo every message on stderr while developing or debugging a run.
constexpr char EchoVariable[] = "KESTRELHUB_LOG_STDERR";

void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The environment is read once, on the first message.
    static const bool echo = qEnvironmentVariableIsSet(EchoVariable);
    if (echo)
        fprintf(stderr, "%s\n", qPrintable(message));
    record(message, context.file, context.function);
}

} // namespace

void install()
{
    qInstallMessageHandler(handler);
}

QString text()
{
    QMutexLocker lock(&logMutex());
    return logText();
}

void record(const QString &message, const char *file, const char *function)
{
    // Page script messages and loopback traffic would fill the log with noise.
    const QString source = QString::fromUtf8(file);
    if (source.contains(QLatin1String(".js")) || source.contains(QLatin1String("127.0.0.1")))
        return;
    QMutexLocker lock(&logMutex());
    QStringList &recent = recentLines();
    recent << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + message;
    // Keeps only the newest RecentLines lines; this list goes on filling after the numbered log is
    // full.
    if (recent.size() > RecentLines)
        recent.removeFirst();
    if (entryCount() >= MaxEntries)
        return;
    QString &log = logText();
    // Entries are appended with no separator between them, each as "[n]message-file-function",
    // with n counting from 0.
    log += QLatin1Char('[') + QString::number(entryCount()) + QLatin1Char(']') +
           QString::fromLocal8Bit(message.toLocal8Bit()) + QLatin1Char('-') + source + QLatin1Char('-') +
           QString::fromUtf8(function);
    ++entryCount();
}

QString recentText()
{
    QMutexLocker lock(&logMutex());
    return recentLines().join(QLatin1Char('\n'));
}

void clearForTests()
{
    QMutexLocker lock(&logMutex());
    logText().clear();
    recentLines().clear();
    entryCount() = 0;
}

} // namespace DiagnosticLog
