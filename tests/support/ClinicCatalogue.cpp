/*
 * Fills a test database with a fixed catalogue: two departments, then five procedures that name
 * them in DEPTID2, sent one statement at a time through the database's execute.
 */
#include "ClinicCatalogue.h"

#include "platform/db/Database.h"

void addClinicCatalogue(Database& db)
{
    // The department rows come before the procedure rows that name them by department id.
    const char* const statements[] = {
        "INSERT INTO DEPTS VALUES ('HEM', 'HEMATOLOGY', 'HE')",
        "INSERT INTO DEPTS VALUES ('CHE', 'CHEMISTRY', 'CH')",
        "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
        "VALUES ('CBC', 'CBC W/DIFF', 'HEM', 'A')",
        "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
        "VALUES ('ESR', 'SEDIMENTATION RATE', 'HEM', 'A')",
        "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
        "VALUES ('GLU', 'GLUCOSE', 'CHE', 'R')",
        "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
        "VALUES ('TSH', 'THYROID STIMULATING HORMONE', 'CHE', 'F')",
        "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
        "VALUES ('XMISC', 'SEND-OUT', 'CHE', '-')",
    };
    // Latin-1 conversion is enough because every statement is plain ASCII.
    for (const char* sql : statements)
        db.execute(QString::fromLatin1(sql));
}
