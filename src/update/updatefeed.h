#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the update feed says for one platform.
struct FeedEntry {
    QString latestVersion;
    QString downloadUrl;
    QString openUrl;
    QString changelog;
};

// Reads {"updates": {<platformKey>: {"latest-version", "download-url",
// "open-url", "changelog"}}}. False when the body is not a JSON document;
// missing members read as empty.
bool parseUpdateFeed(const QByteArray &body, const QString &platformKey, FeedEntry *entry);

// The name an installer is saved under: the last part of its address;
// "kestrelhub.bin" when the address ends in "/".
QString installerFileName(const QString &downloadUrl);

// The version an installer's file name stands for: the name in lower case
// without "kestrelhub" and without the platform's installer suffix.
QString installerVersion(const QString &fileName, const QString &suffix);

// Whether an updater may fetch from this address: https, or plain http to
// this machine only (the local stand-in service). Everything the updaters
// fetch, redirects included, passes this test first.
bool isAllowedUpdateUrl(const QUrl &url);

// Whether a redirect may be followed: to an address allowed above, and
// never from https down to plain http.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);

// Whether the system browser may be handed this address: http or https only.
bool isWebUrl(const QUrl &url);
