// The order-entry datasets of the context: the patient list, the current
// patient's procedure lines and the procedure catalogue.
#include "app/Tdm.h"

namespace {
// Columns that inserts and updates write to PATFILE. Each column is bound from a parameter of the
// same name, so every name here must be a column of the table.
const char* const kPatientColumns[] = {
    "LABID",   "PNAME",   "PLAST",     "BDATE",   "SEX",      "AGE",      "AGEU",   "MEDINSURANCE",
    "ACCOUNT", "WDATE",   "PHYSICIAN", "EXLABID", "LOCATION", "ROOM",     "SS",     "NOTES",
    "PARAMS",  "PAT_IDX", "RLABID",    "XLIST",   "INSID",    "MEMBERID", "PAYERID"};

// Gives the patient list its SQL. Inserts list every column. Updates and deletes match the row
// through the parameter Old_LABID, and refreshes match it through the current LABID.
void preparePatientList(Dataset& ds)
{
    QStringList columns, values, sets;
    for (const char* c : kPatientColumns) {
        const QString name = QString::fromLatin1(c);
        columns << name;
        values << QLatin1Char(':') + name;
        // For LABID this adds "LABID = :LABID" to the SET list and ":LABID" to the VALUES list.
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
    // patname is computed per record and not stored. For example, PLAST "Smith" and PNAME "Ann"
    // give "Smith, Ann".
    ds.setCalcFieldsHook([](DatasetRecord& r) {
        r.setValue(QStringLiteral("patname"),
                   QString(r.text(QStringLiteral("PLAST")) + QStringLiteral(", ") +
                           r.text(QStringLiteral("PNAME"))));
    });
}
} // namespace

void TDM::OpenEntryDatasets()
{
    // The SQL is set on the first open only; later opens keep it.
    if (tbPats.selectSql().isEmpty())
        preparePatientList(tbPats);
    tbPatProcs.setSelectSql(
        QStringLiteral("select * from v_DAILY where PAT_IDX=:PAT_IDX order by DEPTNAME"));
    tbProcs.setSelectSql(QStringLiteral("select * from v_procedures order by description"));
    tbPats.open();
    // Runs after tbPats is open, since the PAT_IDX parameter comes from the patient list's current
    // row.
    RefreshPatientProcedures();
    // Closed first so the catalogue is read again even when it was already open.
    tbProcs.close();
    tbProcs.open();
}

void TDM::CloseEntryDatasets()
{
    tbPatProcs.close();
    tbPats.close();
    tbProcs.close();
}

void TDM::RefreshPatientProcedures()
{
    tbPatProcs.close();
    // With the list closed or no current row, the parameter is null, and the lines query then
    // matches no patient.
    tbPatProcs.setParam(QStringLiteral("PAT_IDX"), tbPats.isOpen() && tbPats.currentRow() >= 0
                                                       ? tbPats.value(QStringLiteral("PAT_IDX"))
                                                       : QVariant());
    tbPatProcs.open();
}
