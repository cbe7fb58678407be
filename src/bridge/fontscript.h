#pragma once

#include <QString>

// The script that forces one CSS font-family list on a page's body.
QString fontFamilyScript(const QString &families);
