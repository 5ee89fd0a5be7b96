#pragma once

#include <QString>
#include <memory>

class Database;

// The database the program works on (SERVER.TXT, else the local file of
// the program folder), opened with the deployment's login. The commands
// share it so that they all open the same database the same way.

// True when that database exists: a server spec, or a local file present.
bool programDatabaseExists();

// Throws KestrovaError when there is none, or when this user may not open
// it, saying why and what to do.
void requireProgramDatabase();

// Opens it; throws as requireProgramDatabase does.
std::unique_ptr<Database> openProgramDatabase();
