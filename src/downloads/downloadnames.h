#pragma once

#include <QSet>
#include <QString>

class QUrl;

// Where a download goes and how the service names it: pure rules, kept apart
// from the widgets so they can be checked on their own.

// The last path part of a name the server suggested, with either separator;
// empty when nothing usable is left ("", ".", ".."), so that no suggestion can
// place a file outside the download folder.
QString safeFileName(const QString &suggestedName);

// The path itself when nothing is there and no running download has taken it;
// otherwise the first free name with `pattern` (%1 = 1, 2, ...) put before the
// last "." of the name, or after a name without one: report.tar.gz gives
// report.tar(1).gz, notes gives notes(1). `taken` holds absolute paths.
QString uniqueFileName(const QString &path, const QString &pattern, const QSet<QString> &taken = {});

// The service's key of a file: the "filekey" query item; for a URL with a
// query but without that item, the URL text before the first "?"; else empty.
QString fileKeyOfUrl(const QUrl &url);
