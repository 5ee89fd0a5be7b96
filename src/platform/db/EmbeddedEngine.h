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
// it is. Called by Database before it opens or creates a database; later
// calls do nothing. Failing to make the folder is not an error: the engine
// then runs in its default mode.
void PrepareEmbeddedEngine();

// The folder made for FIREBIRD (for messages and tests); empty when none
// was made.
QString EmbeddedEngineFolder();
