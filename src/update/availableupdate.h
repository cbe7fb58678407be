/*
 * Holds the release that AppcastUpdater::evaluateItem copies out of the first appcast item and
 * then shows in the update window. It is a QObject so that it can be parented to the updater and
 * tracked by a QPointer. Each field has a plain getter and setter. Only the release notes, the
 * enclosure version and the enclosure URL are read back by the shown code.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The release an appcast proposes.
class AvailableUpdate : public QObject
{
    Q_OBJECT

public:
    explicit AvailableUpdate(QObject *parent = nullptr);

    QString getTitle() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString getReleaseNotes() const { return m_releaseNotes; }
    void setReleaseNotes(const QString &notes) { m_releaseNotes = notes; }
    QString getPubDate() const { return m_pubDate; }
    void setPubDate(const QString &date) { m_pubDate = date; }
    QUrl getEnclosureUrl() const { return m_enclosureUrl; }
    void setEnclosureUrl(const QUrl &url) { m_enclosureUrl = url; }
    QString getEnclosureVersion() const { return m_enclosureVersion; }
    void setEnclosureVersion(const QString &version) { m_enclosureVersion = version; }
    QString getEnclosurePlatform() const { return m_enclosurePlatform; }
    void setEnclosurePlatform(const QString &platform) { m_enclosurePlatform = platform; }
    qint64 getEnclosureLength() const { return m_enclosureLength; }
    void setEnclosureLength(qint64 length) { m_enclosureLength = length; }
    QString getEnclosureType() const { return m_enclosureType; }
    void setEnclosureType(const QString &type) { m_enclosureType = type; }

private:
    QString m_title;
    QString m_releaseNotes;
    QString m_pubDate;
    QUrl m_enclosureUrl;
    QString m_enclosureVersion;
    QString m_enclosurePlatform;
    // The enclosure's length attribute, or 0 when the feed gives none.
    qint64 m_enclosureLength = 0;
    QString m_enclosureType;
};
