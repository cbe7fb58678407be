#pragma once

#include <QString>

// The version the user chose to skip, and whether a proposed version is
// worth offering at all.
class IgnoredVersions
{
public:
    // True when the version is ours, older than ours, or skipped (skipped
    // versions count only for checks the user did not start).
    static bool IsVersionUnwanted(const QString &version, bool userCheck);
    static void SkipVersion(const QString &version);
    static QString skippedVersion();
};
