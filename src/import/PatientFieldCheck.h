#pragma once

#include "import/ImportRules.h"

#include <QString>
#include <functional>
#include <utility>

// The seven patient fields as an order file gives them.
struct PatientFieldsRead
{
    QString name;
    QString lastName;
    QString birthDate;
    // The age and its unit as read; given the birth date as its rule left
    // it (the HL7 import computes the age from it).
    std::function<std::pair<QString, QString>(const QString& birthDate)> age;
    QString sex;
    QString physician;
};

// The fields as their rules left them, and whether the patient may be
// stored.
struct CheckedPatientFields
{
    QString name;
    QString lastName;
    QString birthDate;
    QString age;
    QString ageUnit;
    QString sex;
    QString physician;
    bool acceptable = true;
};

using ApplyImportRule = std::function<QString(const ImportRule& rule, const QString& value)>;

// The tests both imports make, in order, each with its log line: first and
// last name (an empty result is logged), the full name "last, first" (empty:
// rejected), birth date and age (both empty: rejected), sex and physician
// (empty: rejected). Every rule runs even after a rejection, so the log
// lists every problem of the file.
CheckedPatientFields CheckPatientFields(const PatientFieldRules& rules,
                                        const PatientFieldsRead& read, const ApplyImportRule& apply,
                                        const std::function<void(const QString&)>& log);
