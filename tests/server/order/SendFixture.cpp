/*
 * Builds the send tests' started context and seeds it: SetUpOnRig loads the catalogue, the clinic
 * name and both printer settings, the logos and a server list naming the simulator, then calls
 * start() last. The helpers write patients into the local tables, count or query rows locally or
 * at the laboratory, and run SendFinalList with the recording progress. They also read back the
 * notices shown and the simulator's "/ORDER" requests.
 */
#include "SendFixture.h"

#include "server/RemoteCalls.h"
#include "server/order/SendParts.h"

void SendFixture::SetUpOnRig()
{
    addClinicCatalogue(database());
    setConfig(QStringLiteral("USER.NAME"), QStringLiteral("ACME CLINIC"));
    setConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("LABELS"));
    setConfig(QStringLiteral("REPORT.PRINTER"), QStringLiteral("LABELS"));
    folder.installLogos();
    writeServerList({sim.baseUrl()});
    start();
}

void SendFixture::addPatient(const Patient& p)
{
    // The lab id is stored as both LABID and PAT_IDX, and sex, age and birth date are fixed. An
    // empty times string binds an empty QVariant rather than empty text.
    dm->ibdb.execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, SEX, AGE, "
                                    "AGEU, BDATE, RLABID, XLIST) VALUES (?, ?, ?, ?, 'F', 34, 'Y', "
                                    "'1990-03-04', ?, ?)"),
                     {p.labId, p.labId, p.last, p.first, testRlabid(p.labId),
                      p.times.isEmpty() ? QVariant() : QVariant(p.times)});
    for (const QString& code : p.codes)
        dm->ibdb.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {p.labId, code});
    if (!p.message.isEmpty())
        dm->ibdb.execute(QStringLiteral("INSERT INTO MESSAGES (IDX, MESS) VALUES (?, ?)"),
                         {p.labId, p.message});
    // Called once, after the patient, each of its codes and its message are written.
    dm->RefreshPatientProcedures();
}

void SendFixture::addPatients(int count, const QStringList& codes)
{
    // Lab ids run from 1 to count, so count 3 gives PATIENT1, PATIENT2 and PATIENT3, and count 0
    // adds none.
    for (int i = 1; i <= count; ++i) {
        Patient p;
        p.labId = i;
        p.last = QStringLiteral("PATIENT%1").arg(i);
        p.codes = codes;
        addPatient(p);
    }
}

int SendFixture::localCount(const QString& table)
{
    // QList::value falls back to a default when there is no row, so an empty result counts 0.
    return dm->ibdb.select(QStringLiteral("SELECT COUNT(*) FROM ") + table)
        .rows.value(0)
        .value(0)
        .toInt();
}

MemTable SendFixture::labRows(const QString& sql)
{
    const RemoteResult result = RemoteSelect(*dm, sql);
    // A failed select records a failure naming the SQL but still returns an empty, opened table.
    EXPECT_TRUE(result.ok()) << sql.toStdString();
    MemTable t = result.table.value_or(MemTable());
    t.open();
    t.first();
    return t;
}

SendOutcome SendFixture::send(int bags)
{
    return SendFinalList(SendPartsOf(*dm), {bags, QStringLiteral("Vs 10.0-WS-3")}, progress);
}

QStringList SendFixture::noticeTexts() const
{
    QStringList texts;
    for (const ScriptedPrompts::Shown& s : notices())
        texts << s.first + QStringLiteral(" / ") + s.second;
    return texts;
}

QList<QJsonObject> SendFixture::orderPosts()
{
    QList<QJsonObject> posts;
    // Only bodies whose "authorized" is true are kept, in the simulator's order.
    for (const QJsonValue& v : sim.requestsTo(QStringLiteral("/ORDER")))
        if (v.toObject().value(QStringLiteral("authorized")).toBool())
            posts << v.toObject();
    return posts;
}
