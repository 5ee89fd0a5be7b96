/*
 * Reads the account's exported patients, with their import messages joined in, and turns each row
 * into a BarcodePatient. That is the ordered list of column names and converted values, plus the
 * barcode text of those values, each one followed by "|". The same fields are formatted for the
 * printed lines under a symbol and for 2D.TXT. The collapsing of duplicate rows depends on the
 * query's ORDER BY LABID, which keeps all rows of one patient next to each other.
 */
#include "printing/reports/BarcodeText.h"

#include "platform/core/ProgramFolder.h"
#include "platform/core/TextLines.h"
#include "platform/db/Database.h"

#include <QDate>

namespace {

// The outer join gives one row per import message, and still one row for a patient with none. The
// message column XTRAF is skipped when the fields are built.
const QString kSelect = QStringLiteral(
    "SELECT p.RLABID,p.LABID,p.PATNAME,p.BDATE,p.AGE,p.AGEU,p.SEX,p.ACCOUNT,p.WDATE,p.PHYSICIAN,"
    "p.EXLABID,p.LOCATION,p.ROOM,p.SS,p.NOTES,p.PARAMS,p.PROCS,p.INSID,p.MEMBERID,P.PAYERID,"
    "MESSAGES.MESS AS XTRAF FROM PAT_EXPORT(?) p left outer JOIN MESSAGES ON p.LABID = "
    "MESSAGES.IDX");

// A value as the barcode carries it: dates in the month-first short form,
// blanks trimmed, a CR LF as "_" and "|" as ",".
QString fieldText(const QVariant& value)
{
    // Only QDate values get the date format; every other type goes through toString. For example,
    // " A|B\r\nC " becomes "A,B_C".
    QString text = value.typeId() == QMetaType::QDate
                       ? value.toDate().toString(QStringLiteral("M/d/yyyy"))
                       : value.toString();
    text = text.trimmed();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("_"));
    text.replace(QLatin1Char('|'), QLatin1Char(','));
    return text;
}

} // namespace

QString BarcodePatient::idLine() const
{
    return fields.isEmpty() ? QString() : fields.first().second;
}

QString BarcodePatient::detailLine() const
{
    QStringList parts;
    // Takes fields 1 to 6, which in the select's order are LABID to SEX. A patient with fewer
    // fields gives a shorter line, and one with none gives an empty string.
    for (qsizetype i = 1; i <= 6 && i < fields.size(); ++i)
        parts << fields[i].second;
    return parts.join(QLatin1Char('-'));
}

QStringList BarcodePatient::fileLines() const
{
    QStringList lines;
    // The index is right-aligned in width 2 and the name is left-aligned, padded to 15 characters.
    for (qsizetype i = 0; i < fields.size(); ++i)
        lines << QStringLiteral("(%1) %2 = %3")
                     .arg(i, 2)
                     .arg(fields[i].first, -15)
                     .arg(fields[i].second);
    lines << QString() << text;
    return lines;
}

QList<BarcodePatient> ReadBarcodePatients(Database& db, const QString& accountNo,
                                          std::optional<qint64> labId)
{
    // The account number fills the placeholder inside PAT_EXPORT(?). The LabID, when given, fills
    // the one in the WHERE clause that follows it.
    QVariantList values{accountNo};
    QString sql = kSelect;
    if (labId) {
        sql += QStringLiteral(" WHERE p.LABID=?");
        values << *labId;
    }
    sql += QStringLiteral(" ORDER BY p.LABID");
    const ResultRows rows = db.select(sql, values);
    const int labIdColumn = rows.columnIndex(QStringLiteral("LABID"));

    QList<BarcodePatient> patients;
    for (const QVariantList& row : rows.rows) {
        const qint64 id = row.value(labIdColumn).toLongLong();
        // a patient with several import messages comes once
        if (!patients.isEmpty() && patients.last().labId == id)
            continue;
        BarcodePatient patient;
        patient.labId = id;
        for (int c = 0; c < rows.columns.size(); ++c) {
            if (rows.columns[c] == QLatin1String("XTRAF"))
                continue;
            const QString value = fieldText(row.value(c));
            patient.fields.append({rows.columns[c], value});
            // The last value is followed by "|" as well, so a non-empty text always ends with it.
            patient.text += value + QLatin1Char('|');
        }
        patients << patient;
    }
    return patients;
}

void WriteBarcodeTextFile(const QString& programFolder, const BarcodePatient& patient)
{
    // The file is written with CR LF line ends, under whichever case of the name already exists in
    // the folder.
    writeCrLfFile(resolveCaseInsensitive(programFolder + QStringLiteral("2D.TXT")),
                  patient.fileLines());
}

QString BuildBarcodeText(Database& db, const QString& accountNo, const QString& programFolder,
                         qint64 labId)
{
    const QList<BarcodePatient> patients = ReadBarcodePatients(db, accountNo, labId);
    // When the LabID is not exported, the text is empty and 2D.TXT keeps its previous content.
    if (patients.isEmpty())
        return QString();
    WriteBarcodeTextFile(programFolder, patients.first());
    return patients.first().text;
}
