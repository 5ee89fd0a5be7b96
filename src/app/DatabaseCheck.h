#pragma once

#include "app/SetupNotices.h"

#include <QString>

// Whether the program folder has the database the program works on: the
// local file WEBDAV_NEW.FDB, or the database SERVER.TXT names (which is
// not looked for on its server). A local file that this user may not open
// (another user's folder, or one others can write to) is named with the
// reason.
struct DatabaseCheck
{
    bool ok = false; // the database is there
    QString error;   // otherwise what is missing and how to make it, in words for the site
};
DatabaseCheck CheckProgramDatabase(const QString& exeDir);

// The installed launcher prepares the program folder before it starts the
// program (settings, logos, a new database made by kestrova-cli init) and
// hands on what failed in this environment variable.
inline constexpr char PreparationFailedVariable[] = "KESTROVA_PREPARATION_FAILED";

// The notice of a failed preparation: what failed, in the preparation's own
// words (the engine's message when the database could not be made), and
// what to do. An empty instruction when nothing failed.
Notice PreparationFailedNotice(const QString& exeDir, const QString& failure);
