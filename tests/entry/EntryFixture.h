#pragma once

#include "TestFolder.h"
#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <memory>

// A program folder with a real database holding a small catalogue, and a
// started context with the order-entry rules installed.
class EntryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write(QStringLiteral("DEPLOYMENT.INI"),
                     "[Database]\nUser=SYSDBA\nPassword=masterkey\n[Workstation]\nNumber=" +
                         workstation + "\n");
        const QString path = folder.installDatabase();
        Database db;
        db.setDatabaseName(path);
        db.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db.open();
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
            db.execute(QString::fromLatin1(s));
        db.executeProcedure(QStringLiteral("ADD_CONFIG"),
                            {QStringLiteral("INSURANCE.LIST"), QString(),
                             QStringLiteral("MCR=12345\r\nBCBS=777\r\nNOEQUALS")});
        db.close();
        start();
    }

    void start()
    {
        dm.reset();
        dm = std::make_unique<TDM>(prompts, clock);
        InstallPatientRules(*dm);
        dm->DataModuleCreate();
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
        SavePatient(*dm);
    }

    QStringList lineCodes()
    {
        QStringList codes;
        for (int r = 0; r < dm->tbPatProcs.recordCount(); ++r)
            codes << dm->tbPatProcs.textAt(r, QStringLiteral("GENERICCODE"));
        codes.sort();
        return codes;
    }

    QByteArray workstation = "12";
    TestFolder folder;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(14, 5))};
    std::unique_ptr<TDM> dm;
};
