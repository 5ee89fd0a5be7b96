#pragma once

#include <QString>

// The embedded Firebird engine of this process runs in SuperClassic mode,
// so that the program and kestrova-cli (or two programs) can open the same
// database file at once; in the engine's default mode the first process
// locks the file for itself.
//
// The engine reads its mode from firebird.conf in the folder that the
// environment variable FIREBIRD names. Before the first Firebird call of
// the process this makes such a folder for the user: links to everything
// of Debian's Firebird folder, and a copy of its firebird.conf with
// "ServerMode = SuperClassic". An administrator's own FIREBIRD is left as
// it is.
//
// The engine's lock files go to a folder of the user's own (FIREBIRD_LOCK,
// unless an administrator set it): ~/.cache/kestrova/firebird-lock of the
// account's home, the same for every process of the user, so that the
// program and kestrova-cli on one file share their locks and no other
// user's lock folder (/tmp/firebird) stands in the way.
//
// Called by Database before it opens or creates a database; later calls do
// nothing. Failing to make the folders is not an error: the engine then
// runs in its default mode and names what failed.
void PrepareEmbeddedEngine();

// The folder made for FIREBIRD (for messages and tests); empty when none
// was made.
QString EmbeddedEngineFolder();

// The folder made for FIREBIRD_LOCK; empty when none was made.
QString EmbeddedLockFolder();

// Why this user may not open the local database file with the embedded
// engine, in words for the site (what to do included); empty when it may.
// A file is opened only in a folder that belongs to this user and that
// nobody else can write to: its locks are then always in this user's lock
// folder. Another user's (or a shared) folder would put a second lock
// folder on the same file, and two engines that do not see each other's
// locks damage the database.
QString EmbeddedDatabaseRefusal(const QString& databaseFile);
