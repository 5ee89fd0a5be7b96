#pragma once

#include <QString>

class Database;

// A clinic's small catalogue for the order and report tests: the
// departments HEM and CHE and the procedures CBC and ESR (HEM, storage A),
// GLU (R), TSH (F) and XMISC (CHE, no storage).
void addClinicCatalogue(Database& db);

// The specimen id these tests give the patient with this LABID:
// "00RL" and the LABID in four digits.
inline QString testRlabid(int labId)
{
    return QStringLiteral("00RL%1").arg(labId, 4, 10, QLatin1Char('0'));
}
