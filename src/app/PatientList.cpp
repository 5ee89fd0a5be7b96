#include "app/PatientList.h"

#include "app/Account.h"
#include "app/InsuranceCodes.h"
#include "app/LabIds.h"
#include "app/PatientParams.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"

#include <QThread>

namespace {
const char* const kPatientColumns[] = {
    "LABID",   "PNAME",   "PLAST",     "BDATE",   "SEX",      "AGE",      "AGEU",   "MEDINSURANCE",
    "ACCOUNT", "WDATE",   "PHYSICIAN", "EXLABID", "LOCATION", "ROOM",     "SS",     "NOTES",
    "PARAMS",  "PAT_IDX", "RLABID",    "XLIST",   "INSID",    "MEMBERID", "PAYERID"};

void preparePatientList(Dataset& ds)
{
    QStringList columns, values, sets;
    for (const char* c : kPatientColumns) {
        const QString name = QString::fromLatin1(c);
        columns << name;
        values << QLatin1Char(':') + name;
        sets << name + QStringLiteral(" = :") + name;
    }
    ds.setSelectSql(QStringLiteral("select * from patfile order by LABID"));
    ds.setInsertSql(
        QStringLiteral("INSERT INTO PATFILE (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    ds.setUpdateSql(QStringLiteral("UPDATE PATFILE SET %1 WHERE LABID = :Old_LABID")
                        .arg(sets.join(QStringLiteral(", "))));
    ds.setDeleteSql(QStringLiteral("DELETE FROM PATFILE WHERE LABID = :Old_LABID"));
    ds.setRefreshSql(QStringLiteral("SELECT * FROM PATFILE WHERE LABID = :LABID"));
    ds.addCalculatedField(QStringLiteral("patname"), 40);
    ds.setCalcFieldsHook([](DatasetRecord& r) {
        r.setValue(QStringLiteral("patname"),
                   QString(r.text(QStringLiteral("PLAST")) + QStringLiteral(", ") +
                           r.text(QStringLiteral("PNAME"))));
    });
}

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// A burst of changes (an import of many orders, a list cleared after a
// send) is read once, a moment after its first event.
constexpr int kGatherMs = 100;
// How soon a refresh that had to wait for a busy list tries again.
constexpr int kBusyRetryMs = 250;
} // namespace

PatientList::PatientList(Database& db, ConfigStore& config, const Account& account,
                         const Clock& clock, const QStringList& insuranceList,
                         const QString& programFolder)
    : tbPats(db), tbPatProcs(db), tbProcs(db), paramValues(ParseParams(QString())), db_(db),
      events_(db, {QString::fromLatin1(ChangeEvent)})
{
    refreshTimer_.setSingleShot(true);
    QObject::connect(&refreshTimer_, &QTimer::timeout, &refreshTimer_, [this] { refreshNow(); });
    QObject::connect(&events_, &DatabaseEvents::posted, &refreshTimer_, [this] {
        if (!refreshTimer_.isActive())
            refreshSoon(kGatherMs);
    });
    preparePatientList(tbPats);
    tbPats.setNewRecordHook([&db, &config, &account, &clock, &programFolder](Dataset& ds) {
        const LabIdRecord ids =
            AllocateLabId(db, config, account.WorkstationNo, clock.today(), programFolder);
        ds.setValue(field("LABID"), ids.LABID);
        ds.setValue(field("PAT_IDX"), ids.PAT_IDX);
        ds.setValue(field("RLABID"), ids.RLABID);
    });
    tbPats.setBeforePostHook([this, &insuranceList](Dataset& ds) {
        ds.setValue(field("PARAMS"), BuildParams(paramValues));
        for (const char* name : {"PNAME", "PLAST"})
            if (!ds.isNull(field(name)))
                ds.setValue(field(name), ds.text(field(name)).trimmed());
        ds.setValue(field("PAYERID"), PayerIdFor(insuranceList, ds.text(field("INSID"))));
    });
    // a new patient nobody typed anything into is dropped, never stored
    tbPats.setBlankRecordTest([this](const Dataset& ds) {
        for (const char* name : {"PNAME", "PLAST", "BDATE", "SEX", "AGE", "AGEU", "MEDINSURANCE",
                                 "PHYSICIAN", "EXLABID", "LOCATION", "ROOM", "SS", "NOTES", "XLIST",
                                 "INSID", "MEMBERID", "PAYERID"})
            if (ds.hasField(field(name)) && !ds.text(field(name)).trimmed().isEmpty())
                return false;
        for (const QString& value : paramValues)
            if (!value.isEmpty())
                return false;
        return true;
    });
    tbPats.setDataChangeHook([this](const QString& changed) {
        // A field typed in another box keeps the grid's unsaved cells; a new
        // current patient (or a stored one) shows its own parameters.
        if (changed.isEmpty() || changed == field("PARAMS"))
            paramValues = ParseParams(tbPats.isOpen() && tbPats.currentRow() >= 0
                                          ? tbPats.text(field("PARAMS"))
                                          : QString());
        if (changed.isEmpty())
            RefreshProcedureLines();
    });
}

void PatientList::Open()
{
    tbPatProcs.setSelectSql(
        QStringLiteral("select * from v_DAILY where PAT_IDX=:PAT_IDX order by DEPTNAME"));
    // ordered by the dataset: the server's sort would carry every
    // procedure's notes through temporary files
    tbProcs.setSelectSql(QStringLiteral("select * from v_procedures"));
    tbProcs.setRowOrder(QStringLiteral("DESCRIPTION"));
    tbPats.open();
    RefreshProcedureLines();
    tbProcs.close();
    tbProcs.open();
    // Without the events the list still works, as one workstation's list;
    // the reason stays for whoever asks.
    listeningError_.clear();
    try {
        events_.subscribe();
    } catch (const KestrovaError& e) {
        listeningError_ = e.text();
    }
}

void PatientList::Close()
{
    refreshTimer_.stop();
    events_.unsubscribe();
    tbPatProcs.close();
    tbPats.close();
    tbProcs.close();
}

void PatientList::RefreshProcedureLines()
{
    tbPatProcs.close();
    tbPatProcs.setParam(QStringLiteral("PAT_IDX"), tbPats.isOpen() && tbPats.currentRow() >= 0
                                                       ? tbPats.value(QStringLiteral("PAT_IDX"))
                                                       : QVariant());
    tbPatProcs.open();
}

void PatientList::RefreshFromDatabase()
{
    if (!tbPats.isOpen())
        return;
    // An operation that walks the list, holds a transaction open or waits
    // for an answer about the current patient (a question runs its own
    // event loop: "Delete record?") must find the rows as it left them.
    const bool busy = tbPats.controlsDisabled() || tbPatProcs.controlsDisabled() ||
                      db_.inTransaction() || QThread::currentThread()->loopLevel() > 1;
    if (busy) {
        refreshSoon(kBusyRetryMs);
        return;
    }
    tbPats.reloadRows(field("LABID"));
    if (tbPatProcs.isOpen())
        tbPatProcs.reloadRows(field("GENERICCODE"));
}

void PatientList::refreshSoon(int milliseconds)
{
    refreshTimer_.start(milliseconds);
}

void PatientList::refreshNow()
{
    // Called from the event loop, where nobody could take an error: a
    // database that refuses now is read again at the next change.
    try {
        RefreshFromDatabase();
    } catch (const KestrovaError&) {
    }
}
