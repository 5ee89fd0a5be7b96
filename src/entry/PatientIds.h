#pragma once

#include "app/LabIds.h"

#include <QDate>
#include <QString>

class TDM;

// Allocates the ids of a new patient for this workstation (AllocateLabId
// with the context's database, configuration, workstation and date).
LabIdRecord NextLabId(TDM& dm);

// Age of a patient born on the date given as "mm/dd/yyyy": days below 14
// days, weeks below 30 days, months below 365 days, else whole years. A text
// that is not a valid date gives 0 years; a future date negative days.
struct Age
{
    int value = 0;
    QString unit;
};
Age AgeFromBirthDate(const QString& birthDate, const QDate& today);

// True for a blank text, or a decimal number (sign, digits, decimal point,
// exponent) with nothing after it; leading blanks are allowed.
bool IsNumberOrBlank(const QString& text);
