#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// The first item of an appcast, as read.
struct AppcastItem {
    QString title;
    QString link;
    QString releaseNotes;
    QString pubDate;
    QString enclosureUrl;
    QString enclosureVersion;
    QString enclosurePlatform;
    qint64 enclosureLength = 0;
    QString enclosureType;
};

// Reads an appcast (RSS with one item per release) as it streams in, and
// keeps what its first item says. Only enclosures for this platform count.
class AppcastParser
{
public:
    enum class Result { Item, NoItem, Error };

    void clear();
    void addData(const QByteArray &data);
    // Reads what has arrived; call once all of it is there.
    Result parse();

    const AppcastItem &item() const { return m_item; }
    // For Result::Error: the line number and the reader's error text.
    qint64 errorLine() const { return m_errorLine; }
    QString errorText() const { return m_errorText; }

private:
    void readEnclosure();

    QXmlStreamReader m_reader;
    QString m_currentElement;
    AppcastItem m_item;
    qint64 m_errorLine = 0;
    QString m_errorText;
};
