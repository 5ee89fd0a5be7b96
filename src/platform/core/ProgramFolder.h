#pragma once

#include <QString>

// The program folder: where the executable lies, unless the environment
// variable KESTROVA_HOME names another folder (tests, several sites on one
// machine). Always ends with "/".
QString programFolder();

// The path of an existing file in the same folder whose name matches
// without regard to case (the program's file names compare that way), else
// the path unchanged.
QString resolveCaseInsensitive(const QString& path);

// The same folder with a native trailing separator added to a non-empty
// path that lacks one; an empty path stays empty.
QString withTrailingSeparator(const QString& path);
