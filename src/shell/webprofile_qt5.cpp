#include "shell/webprofile.h"

#include <QWebEngineProfile>

namespace WebProfile
{

QWebEngineProfile *instance()
{
    // Qt 5's default profile keeps its storage in storagePath(5).
    return QWebEngineProfile::defaultProfile();
}

void release() {}

} // namespace WebProfile
