#pragma once

#include <QString>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

// The web profile every page of the client uses. It keeps cookies, local
// storage and the HTTP cache on disk. Qt 5's default profile does that in
// "<data>/QtWebEngine/Default"; Qt 6's default profile keeps nothing, so the
// Qt 6 build uses a named profile with a storage folder of its own (a newer
// engine upgrades what it reads, which the Qt 5 build could then no longer
// read). That folder starts as a copy of the Qt 5 build's storage.
namespace WebProfile
{
// Created on first use, after the application object.
QWebEngineProfile *instance();
// Ends the profile when the application ends, after every page is gone, so
// that the engine writes out what it holds.
void release();

// The engine storage folder of each build, below the application's data folder.
QString storagePath(int qtMajor);
// The folder of the engine's cache of each build.
QString cachePath(int qtMajor);

// Copies the engine storage folder `from` to `to`, leaving out the engine's
// caches, unless `to` exists already. Writes to a temporary sibling first, so
// that an interrupted copy is started again next time rather than used.
// Returns whether `to` was made.
bool adoptStorage(const QString &from, const QString &to);
} // namespace WebProfile
