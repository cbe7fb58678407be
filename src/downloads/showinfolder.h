#pragma once

#include <QString>

class QObject;

// Shows an existing file selected in the desktop's file manager. Where no
// file manager answers, the file's folder is opened instead. Work still
// pending when `owner` is destroyed is dropped.
void showFileInFolder(const QString &filePath, QObject *owner);

// Opens a folder with the desktop's default handler.
void openFolder(const QString &folderPath);
