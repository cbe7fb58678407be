#pragma once

#include <QString>

// Every script the client sends into the web app's page, in one place. Each
// function takes the values and returns the script text; every value goes in
// as a JavaScript string literal, so no file key, id or name can end it early.
// The page receives the same strings as before, only safely quoted.
namespace PageScripts
{

// A notification was clicked: the web app opens the message. The id is the
// whole notification text and arrives in gotoMessage unchanged.
QString gotoMessage(const QString &id);

// A download finished: the page lists the key and re-reads its state.
QString fileDownloaded(const QString &fileKey);
// A file is gone: every entry of the key leaves the page's list, and the page
// re-reads its state.
QString fileRemoved(const QString &fileKey);
// The download list was cleaned up: the page forgets every file.
QString cleanUp();

// Quick action: open a project.
QString enterProject(const QString &projectId);
// Quick action: the script of a slash command ("/addtask", "/me", ...); empty
// for a command the web app does not know.
QString quickActionCommand(const QString &command);

// Forces a CSS font-family list on the page's body.
QString fontFamily(const QString &families);

// The script, run only when the document it lands in is of this origin (as
// `location.origin` shows it, and by its own origin too). A navigation can commit between the moment a
// script is sent and the moment it runs; the new document of another site
// then gets nothing. Declarations inside stay global.
QString onlyInOrigin(const QString &origin, const QString &script);

} // namespace PageScripts
