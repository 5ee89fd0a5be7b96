#pragma once

#include <QString>

class TestFolder;

// The test rig's private Firebird server (scripts/test.d/15-firebird.sh):
// databases on it, and program folders that work on them.
namespace RigServer {

// Empty when the rig's server runs; otherwise what is missing.
QString unavailableReason();

// The specification "host/port:path" of a database on the server named
// after `name` and unique to the call; the database is not made.
QString databaseSpec(const QString& name);

// A new database on the server, named after `name` and unique to the
// call: at the current schema, or (olderSchema) before the first upgrade
// step. Returns its specification "host/port:path".
QString createDatabase(const QString& name, bool olderSchema = false);

// Points a program folder at a database on the server: SERVER.TXT names it
// and DEPLOYMENT.INI holds the server's login and the workstation number.
void useIn(const TestFolder& folder, const QString& spec, const QString& workstationNo);

QString user();
QString password();

} // namespace RigServer
