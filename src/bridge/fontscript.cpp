/*
 * Escapes the family list through jsStringLiteral, so any text assigns verbatim.
 */
#include "bridge/fontscript.h"

#include "bridge/jsliteral.h"

QString fontFamilyScript(const QString &families)
{
    return QLatin1String("document.body.style.fontFamily = ") + jsStringLiteral(families);
}
