#pragma once

#include <QList>
#include <QString>

// The download records: one row per file the client has saved for the web
// application, in the table "downloaditem" of the application's database.
// Each function runs one statement on the default connection and reports
// only whether it ran; callers go on either way.

// What a new row is made of; the state of a new row is always 0.
struct DownloadRecord {
    QString filekey;
    QString filename;
    QString url;
    QString location;
    QString filesize;
};

// A row as the download list reads it back at start-up.
struct StoredDownload {
    QString filename;
    QString location;
    QString filesize;
    int fileState = 0;
    QString filekey;
};

// Values of the "fileState" column.
enum DownloadFileState { FileNotFinished = 0, FileFinished = 1, FileMissing = 2 };

inline constexpr char DownloadTableName[] = "downloaditem";

// Creates the table in the already open default database unless it exists.
bool createDownloadTable();

bool insertDownload(const DownloadRecord &record);
bool removeAllDownloads();
bool removeDownload(const QString &fileKey);
bool updateFileState(int state, const QString &fileKey);
bool updateFileSizeAndState(int state, const QString &fileSize, const QString &fileKey);
// The location of the last row with this key; empty when there is none.
QString locationOfFile(const QString &fileKey);
// The keys of finished downloads as elements of a script array, each one a
// quoted literal followed by a comma; keys shorter than 10 characters are left out.
QString finishedFileKeys();
// Every row, in the order the database returns them; no rows when the
// database is closed or the table is missing.
QList<StoredDownload> readAllDownloads();
