#pragma once

#include <QSet>
#include <QString>

class QUrl;

// Where a download goes and how the service names it: pure rules, kept apart
// from the widgets so they can be checked on their own.

// What one file name may take on disk: 255 bytes in UTF-8. While it runs,
// the engine writes a download to its name followed by ".download", which
// must fit as well.
inline constexpr int MaxFileNameBytes = 255;
inline constexpr char EngineTemporarySuffix[] = ".download";
inline constexpr int MaxDownloadNameBytes = MaxFileNameBytes - int(sizeof(EngineTemporarySuffix) - 1);

// The last path part of a name the server suggested, with either separator,
// its control and text-direction characters replaced by "_"; empty when
// nothing usable is left ("", ".", ".."), so that no suggestion can place a
// file outside the download folder or show a name other than its own.
QString safeFileName(const QString &suggestedName);

// The name to save a download under: the suggestion made safe, else the last
// segment of the address made safe, else "download"; cut to what the file
// system takes (with the engine's suffix), keeping the extension.
QString downloadFileName(const QString &suggestedName, const QUrl &url);

// The name cut to `maxBytes` of UTF-8, shortening the part before the
// extension (the last ".") so that the extension stays.
QString fitFileName(const QString &name, int maxBytes = MaxDownloadNameBytes);

// The path itself when nothing is there and no running download has taken it;
// otherwise the first free name with `pattern` (%1 = 1, 2, ...) put before the
// last "." of the name, or after a name without one: report.tar.gz gives
// report.tar(1).gz, notes gives notes(1); the part before the mark is cut
// when the name would grow too long. `taken` holds absolute paths.
QString uniqueFileName(const QString &path, const QString &pattern, const QSet<QString> &taken = {});

// The service's key of a file: the "filekey" query item; for a URL with a
// query but without that item, the URL text before the first "?"; else empty.
QString fileKeyOfUrl(const QUrl &url);

// The key a download is recorded under: only an address of the service's own
// origin names one of the service's files; any other site's download gets none.
QString fileKeyOfDownload(const QUrl &url);
