#include "entry/ProcedureSelection.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"

#include <exception>

namespace {
QVariant currentPatIdx(const TDM& dm)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return {};
    return dm.tbPats.value(QStringLiteral("PAT_IDX"));
}
} // namespace

QString CatalogueStatement(int tab)
{
    switch (tab) {
    case 1:
        return QStringLiteral("select * from v_procedures order by counter desc");
    case 2:
        return QStringLiteral("select * from v_procedures order by GenericCode");
    default:
        return QStringLiteral("select * from v_procedures order by description ASC");
    }
}

void SortCatalogue(TDM& dm, int tab)
{
    dm.tbProcs.close();
    dm.tbProcs.setSelectSql(CatalogueStatement(tab));
    dm.tbProcs.open();
}

bool SearchCatalogue(TDM& dm, int tab, const QString& text)
{
    if (!dm.tbProcs.isOpen())
        return false;
    return dm.tbProcs.locate(tab == 2 ? QStringLiteral("GENERICCODE")
                                      : QStringLiteral("DESCRIPTION"),
                             text, Dataset::PartialKey);
}

bool AddProcedure(TDM& dm, const QString& code)
{
    if (!DemographicsComplete(dm)) {
        ShowIncompleteDemographics(dm);
        return false;
    }
    if (code.isEmpty())
        return false;
    SavePatient(dm);
    dm.ibdb.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {currentPatIdx(dm), code});
    dm.RefreshPatientProcedures();
    return true;
}

void DeleteProcedures(TDM& dm, const QString& mode)
{
    const QVariant patIdx = currentPatIdx(dm);
    QString code = mode;
    if (mode != QStringLiteral("ALL"))
        code = dm.tbPatProcs.isOpen() && dm.tbPatProcs.currentRow() >= 0
                   ? dm.tbPatProcs.text(QStringLiteral("GENERICCODE"))
                   : QString();
    if (!patIdx.isNull() && !code.isEmpty())
        dm.ibdb.executeProcedure(QStringLiteral("PROCEDURES_DELETE_ONE"), {patIdx, code});
    dm.RefreshPatientProcedures();
}

int CountUsedProcedures(const TDM& dm)
{
    const ResultRows r = dm.ibdb.select(
        QStringLiteral("select count(genericcode) as N from PROCEDURES where COUNTER>0"));
    return r.value(0, QStringLiteral("N")).toInt();
}

QString FindProcedureCode(const TDM& dm, const QString& code)
{
    const ResultRows r = dm.ibdb.select(
        QStringLiteral(
            "Select genericcode from procedures where genericcode=cast(? as varchar(1000))"),
        {code});
    return r.isEmpty() ? QString() : r.value(0, QStringLiteral("GENERICCODE")).toString();
}

QList<SelectionItem> SelectionItems(const TDM& dm, bool byDescription)
{
    const ResultRows r = dm.ibdb.select(
        byDescription
            ? QStringLiteral("select * from v_procedures where counter>0 order by description")
            : QStringLiteral("select * from v_procedures where counter>0 order by counter desc"));
    QList<SelectionItem> items;
    for (int i = 0; i < r.rows.size(); ++i) {
        const QString code = r.value(i, QStringLiteral("GENERICCODE")).toString();
        items.append(
            {code, code + QLatin1Char('-') + r.value(i, QStringLiteral("DESCRIPTION")).toString()});
    }
    return items;
}

int PatientLineCount(const TDM& dm)
{
    const QVariant patIdx = currentPatIdx(dm);
    if (patIdx.isNull())
        return 0;
    return dm.ibdb
        .select(QStringLiteral("select count(*) as N from PATFILEDAILY where PAT_IDX=?"), {patIdx})
        .value(0, QStringLiteral("N"))
        .toInt();
}

void AddSelectedProcedures(TDM& dm, const QStringList& tickedCodes,
                           const std::function<void()>& printLabels)
{
    SavePatient(dm);
    const bool hadLines = PatientLineCount(dm) > 0;
    const QVariant patIdx = currentPatIdx(dm);
    std::exception_ptr failure;
    try {
        if (!patIdx.isNull())
            for (const QString& code : tickedCodes)
                dm.ibdb.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {patIdx, code});
    } catch (...) {
        failure = std::current_exception();
    }
    dm.RefreshPatientProcedures();
    if (!hadLines && !patIdx.isNull() && printLabels)
        printLabels();
    if (failure)
        std::rethrow_exception(failure);
}
