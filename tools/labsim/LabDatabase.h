#pragma once

#include <QString>

// Makes the laboratory's database file afresh from the scripts in the
// simulator's db/ folder: the schema, then the demo data.
void createLabDatabase(const QString& file, const QString& scriptDir);
