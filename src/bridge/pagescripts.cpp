#include "bridge/pagescripts.h"

#include "bridge/fontscript.h"
#include "bridge/jsliteral.h"

namespace PageScripts {

namespace {

constexpr char DownloadedEventPrefix[] = "fileDownloaded:";

constexpr char CleanUpScript[] =
    "function clientCleanUp(){ var cy=windowsalreadydownload.concat(); windowsalreadydownload=['1'];"
    "for (var i = 0; i < cy.length; i++) {window.clientEvents.trigger('fileDownloaded:'+cy[i]); };}clientCleanUp();";

struct CommandScript {
    const char *command;
    const char *script;
};

constexpr CommandScript CommandScripts[] = {
    {"/addtask", "khClientHandlers.openAppCreator('task')"},
    {"/addmeeting", "khClientHandlers.openAppCreator('event')"},
    {"/addpost", "khClientHandlers.openAppCreator('post')"},
    {"/me", "khClientHandlers.openNav('me')"},
    {"/calendar", "khClientHandlers.openNav('calendar')"},
    {"/inbox", "khClientHandlers.openNav('inbox')"},
    {"/conversation", "khClientHandlers.openChatModal()"},
    {"/project", "khClientHandlers.enterProjects()"},
    {"/uploadfile", "khClientHandlers.fileUpload()"},
};

QString downloadedEvent(const QString &fileKey)
{
    return QLatin1String("window.clientEvents.trigger(") +
           jsStringLiteral(QLatin1String(DownloadedEventPrefix) + fileKey) + QLatin1String(");");
}

} // namespace

QString gotoMessage(const QString &id)
{
    return QLatin1String("khClientHandlers.gotoMessage(") + jsStringLiteral(id) + QLatin1Char(')');
}

QString fileDownloaded(const QString &fileKey)
{
    return QLatin1String("windowsalreadydownload.push(") + jsStringLiteral(fileKey) + QLatin1String(");") +
           downloadedEvent(fileKey);
}

QString fileRemoved(const QString &fileKey)
{
    // In place, and every copy: a key pushed twice (downloaded twice) must not survive its removal.
    return QLatin1String("(function(k){for(var i=windowsalreadydownload.length-1;i>=0;i--){"
                         "if(windowsalreadydownload[i]===k)windowsalreadydownload.splice(i,1);}})(") +
           jsStringLiteral(fileKey) + QLatin1String(");") + downloadedEvent(fileKey);
}

QString cleanUp()
{
    return QLatin1String(CleanUpScript);
}

QString enterProject(const QString &projectId)
{
    return QLatin1String("khClientHandlers.enterProject(") + jsStringLiteral(projectId) + QLatin1Char(')');
}

QString quickActionCommand(const QString &command)
{
    for (const CommandScript &row : CommandScripts) {
        if (command == QLatin1String(row.command))
            return QLatin1String(row.script);
    }
    return QString();
}

QString fontFamily(const QString &families)
{
    return fontFamilyScript(families);
}

QString onlyInOrigin(const QString &origin, const QString &script)
{
    // The address's origin and the document's own, which differ for a
    // sandboxed document. A block, not a function, so that what the script
    // declares stays global; the line break ends a line comment the script
    // may close with.
    const QString quoted = jsStringLiteral(origin);
    return QLatin1String("if (window.location.origin === ") + quoted + QLatin1String(" && window.origin === ") +
           quoted + QLatin1String(") {\n") + script + QLatin1String("\n}");
}

} // namespace PageScripts
