#pragma once

#include <QString>

class Database;

// The notice text after a confirmed send that left patients on the list:
// how many, why, and each one by name and Lab ID, so the user knows whom
// to look at.
QString KeptPatientsText(const Database& db, int kept);
