#pragma once

#include <QString>

// The two version orders the updaters use. The feed's is a plain dotted
// comparison; the appcast's also orders pre-release tags such as "1.0b2".

// True when x is newer than y: dotted parts compared as integers (anything
// that is not a number counts 0); on a tie the longer version is newer.
bool compareVersions(const QString &x, const QString &y);

enum class VersionOrder { Older = -1, Same = 0, Newer = 1 };

// Where version a stands against version b, parts split into numbers,
// strings and separators; a trailing string part marks a pre-release.
VersionOrder compareAppcastVersions(const QString &a, const QString &b);
