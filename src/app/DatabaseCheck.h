#pragma once

#include <QString>

// Whether the program folder has the database the program works on: the
// local file WEBDAV_NEW.FDB, or the database SERVER.TXT names (which is
// not looked for on its server).
struct DatabaseCheck
{
    bool ok = false; // the database is there
    QString error;   // otherwise what is missing and how to make it, in words for the site
};
DatabaseCheck CheckProgramDatabase(const QString& exeDir);
