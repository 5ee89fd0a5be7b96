#pragma once

#include <QString>

// The folder and the name pattern of a search mask ("/data/in/*.*").
struct ImportMask
{
    QString folder; // with its trailing "/"; empty when the mask names none
    QString pattern;
};
ImportMask SplitImportMask(const QString& mask);

// True when the name matches the pattern the way the folder run lists
// entries: "*.*" and "*" match every name; other patterns are wildcards
// compared without regard to case.
bool MatchesImportPattern(const QString& name, const QString& pattern);

// Whether a folder may be the import folder, and why not when it may not.
// The run removes every order file it reads from the import folder, so that
// folder may not be the program folder, the archive of imported files, or a
// folder above either of them; and it must be named by a full path (a
// relative one would depend on the folder the program was started in).
struct ImportFolderCheck
{
    bool ok = false;
    QString error; // the sentence for the user and the day log when not ok
};
ImportFolderCheck CheckImportFolder(const QString& folder, const QString& programFolder,
                                    const QString& archiveFolder);
