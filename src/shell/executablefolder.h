#pragma once

#include <QString>

// The folder of the running program's file, also before the application
// object exists (when QCoreApplication::applicationDirPath() cannot answer).
QString executableFolder();
