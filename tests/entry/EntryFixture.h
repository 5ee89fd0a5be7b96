/*
 * Sets up each entry test in a fixed order. It fixes the clock, writes a deployment naming the
 * workstation, inserts departments and procedures, and stores the insurance list. Only then does
 * it start the context, so the context sees all of it. addCompletePatient stores a patient with
 * both names and a positive age. lineCodes returns the sorted codes of the current patient's
 * ordered procedures.
 */
#pragma once

#include "ContextTest.h"
#include "entry/PatientRecords.h"

// A started context with the order-entry rules installed, on a database
// holding a small catalogue and an insurance list.
class EntryFixture : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        // Tests expect stamps and lab ids from this moment, such as "01/15/2024 02:05:00 pm".
        clock.set(QDateTime(QDate(2024, 1, 15), QTime(14, 5)));
        // The deployment is written from the workstation member, so lab-id digits start with "12".
        // For example, index 345 on this day gives "1226390345".
        writeDeployment(QStringLiteral("[Workstation]\nNumber=") + workstation + QLatin1Char('\n'));
        const char* const statements[] = {
            "INSERT INTO DEPTS VALUES ('CH', 'CHEMISTRY', 'C')",
            "INSERT INTO DEPTS VALUES ('HE', 'HEMATOLOGY', 'H')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, COUNTER, PARAM1) "
            "VALUES ('GLU', 'GLUCOSE', 'CH', 5, 'R')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, COUNTER, PARAM1) "
            "VALUES ('CBC', 'BLOOD COUNT', 'HE', 9, 'A')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, COUNTER, PARAM1) "
            "VALUES ('ABC-1', 'ALBUMIN', 'CH', 1, 'F')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, COUNTER) "
            "VALUES ('ZZZ', 'ZINC', 'CH', 0)",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, COUNTER) "
            "VALUES ('gl2', 'glucose late', 'CH', 0)",
        };
        for (const char* s : statements)
            execute(QString::fromLatin1(s));
        // The NOEQUALS entry has no "=", and InsuranceNames leaves it out, giving "BCBS,MCR,".
        setConfig(QStringLiteral("INSURANCE.LIST"), QString(),
                  QStringLiteral("MCR=12345\r\nBCBS=777\r\nNOEQUALS"));
        startContext();
    }

    // A stored patient that passes DemographicsComplete.
    void addCompletePatient(const QString& last = QStringLiteral("DOE"))
    {
        NewPatient(*dm);
        dm->tbPats.edit();
        dm->tbPats.setValue(QStringLiteral("PLAST"), last);
        dm->tbPats.setValue(QStringLiteral("PNAME"), QStringLiteral("JANE"));
        dm->tbPats.setValue(QStringLiteral("AGE"), 30);
        dm->tbPats.setValue(QStringLiteral("AGEU"), QStringLiteral("Y"));
        // The stored first name "JANE" is what later tests expect to survive a refused edit.
        SavePatient(*dm);
    }

    QStringList lineCodes()
    {
        QStringList codes;
        for (int r = 0; r < dm->tbPatProcs.recordCount(); ++r)
            codes << dm->tbPatProcs.textAt(r, QStringLiteral("GENERICCODE"));
        // The codes are sorted so comparisons do not depend on dataset order.
        codes.sort();
        return codes;
    }

    QString workstation = QStringLiteral("12");
};
