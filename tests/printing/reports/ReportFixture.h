#pragma once

#include "ClinicCatalogue.h"
#include "ContextTest.h"
#include "platform/print/PageDocument.h"

#include <QStringList>

// A started context on a database with a small catalogue (storage codes A,
// F, R and "-"), the account ACME CLINIC 1234, the report logos in the
// program folder, and helpers that put patients with procedure lines on
// the local list.
class ReportFixture : public ContextTest
{
protected:
    void SetUp() override;

    struct Patient
    {
        int labId = 0;
        QString last = QStringLiteral("DOE");
        QString first = QStringLiteral("JANE");
        QString sex = QStringLiteral("F");
        int age = 34;
        QString ageUnit = QStringLiteral("Y");
        QStringList codes{QStringLiteral("CBC")};
        QString notes;
        QString params;
        QDate birth = QDate(1990, 3, 4);
    };
    // Stores the patient (RLABID "00RL" + the LabID in four digits) with a
    // procedure line per code.
    void addPatient(const Patient& p);
    void addPatients(int count, int linesEach = 1);

    // The texts recorded on a page, in the order they were drawn.
    static QStringList textsOn(const PageDocument& doc, int page);
};
