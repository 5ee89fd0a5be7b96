#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The whole order of one patient as the text of its 2-D barcode: the
// twenty fields of PAT_EXPORT for the account (RLABID, LABID, PATNAME,
// BDATE, AGE, AGEU, SEX, ACCOUNT, WDATE, PHYSICIAN, EXLABID, LOCATION, ROOM,
// SS, NOTES, PARAMS, PROCS, INSID, MEMBERID, PAYERID), each trimmed, with
// every CR LF written "_" and every "|" written ",", and each followed by
// "|". The patient's import message (XTRAF) is not part of it.
struct BarcodePatient
{
    qint64 labId = 0;
    QList<QPair<QString, QString>> fields; // name and converted value, in order
    QString text;

    // The patient's RLABID, printed under the barcode.
    QString idLine() const;
    // LABID to SEX joined by "-": "12-DOE, JANE-3/4/1990-34-Y-F".
    QString detailLine() const;
    // 2D.TXT: "( 0) RLABID          = A1234" for every field, an empty line
    // and the barcode text.
    QStringList fileLines() const;
};

// The patients of PAT_EXPORT for the account (all, or the one LabID), in
// LabID order. The account number is bound as a value; one that is not a
// whole number makes PAT_EXPORT fail with a KestrovaError.
QList<BarcodePatient> ReadBarcodePatients(Database& db, const QString& accountNo,
                                          std::optional<qint64> labId = std::nullopt);

// Writes the patient's fields to 2D.TXT in the program folder (replacing it).
void WriteBarcodeTextFile(const QString& programFolder, const BarcodePatient& patient);

// The barcode text of one patient, written to 2D.TXT as well; empty when
// the patient is not exported.
QString BuildBarcodeText(Database& db, const QString& accountNo, const QString& programFolder,
                         qint64 labId);
