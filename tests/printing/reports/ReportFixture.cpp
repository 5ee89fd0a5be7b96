/*
 * Test base for the report tests: SetUp runs the base set-up, loads the small catalogue, stores
 * the account settings and installs the logos, and only then starts the context. The helpers then
 * insert patients into PATFILE, each with one PROCEDURES_ADD line per code, and read back the
 * texts drawn on a page.
 */
#include "ReportFixture.h"

void ReportFixture::SetUp()
{
    ContextTest::SetUp();
    addClinicCatalogue(database());
    setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("1234"));
    setConfig(QStringLiteral("USER.NAME"), QStringLiteral("ACME CLINIC"));
    setConfig(QStringLiteral("USER.ACCOUNTID"), QStringLiteral("AC-77"));
    setConfig(QStringLiteral("USER.PHONE1"), QStringLiteral("555-0100"));
    setConfig(QStringLiteral("USER.FAX1"), QStringLiteral("555-0101"));
    folder.installLogos();
    startContext();
}

void ReportFixture::addPatient(const Patient& p)
{
    // The LabID doubles as PAT_IDX, the RLABID comes from testRlabid, and notes and params are
    // stored as UTF-8 bytes.
    dm->ibdb.execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, SEX, AGE, "
                                    "AGEU, BDATE, RLABID, NOTES, PARAMS) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {p.labId, p.labId, p.last, p.first, p.sex, p.age, p.ageUnit, p.birth,
                      testRlabid(p.labId), p.notes.toUtf8(), p.params.toUtf8()});
    // A patient with an empty code list gets no lines.
    for (const QString& code : p.codes)
        dm->ibdb.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {p.labId, code});
}

void ReportFixture::addPatients(int count, int linesEach)
{
    const QStringList codes{QStringLiteral("CBC"), QStringLiteral("ESR"), QStringLiteral("GLU"),
                            QStringLiteral("TSH"), QStringLiteral("XMISC")};
    for (int i = 1; i <= count; ++i) {
        Patient p;
        p.labId = i;
        p.last = QStringLiteral("PATIENT%1").arg(i);
        // This takes the first linesEach codes in order; a count above five gives all five,
        // because mid stops at the end of the list.
        p.codes = codes.mid(0, linesEach);
        addPatient(p);
    }
}

QStringList ReportFixture::textsOn(const PageDocument& doc, int page)
{
    QStringList texts;
    // value() gives an empty page for an index past the end, so a missing page yields an empty
    // list instead of failing.
    for (const PageItem& item : doc.pages.value(page).items)
        if (const auto* t = std::get_if<PageText>(&item))
            texts << t->text;
    return texts;
}
