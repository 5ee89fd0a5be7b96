/*
 * Writes the account's sendable order list to ORDER.XML and reports which patients and procedure
 * lines it covers, so the later clearing can delete exactly what was sent. The rows come from
 * PAT_EXPORT left-joined with each patient's message. The lineless patients and the line ids are
 * read in the same transaction as the rows.
 */
#include "server/order/OrderExport.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"

#include <QSet>

QString OrderFileName()
{
    return QStringLiteral("ORDER.XML");
}

QString NoOrderId()
{
    return QStringLiteral("0000");
}

QString OrderExportQuery(const QString& accountNo)
{
    QString number;
    try {
        number = SqlWholeNumber(accountNo);
    } catch (const KestrovaError&) {
        throw KestrovaError(
            QStringLiteral("The account number \"%1\" is not a whole number: the order list "
                           "cannot be exported.")
                .arg(accountNo));
    }
    return QStringLiteral(
               "SELECT p.LABID,p.PATNAME,p.BDATE,p.AGE,p.AGEU,p.SEX,p.ACCOUNT,p.WDATE,"
               "p.PHYSICIAN,p.EXLABID,p.LOCATION,p.ROOM,p.SS,p.NOTES,p.PARAMS,p.PROCS,p.INSID, "
               "p.MEMBERID, p.PAYERID, p.XLIST, p.RLABID, MESSAGES.MESS AS XTRAF,p.HL7ZE FROM "
               "PAT_EXPORT(%1) p left outer JOIN MESSAGES ON p.LABID = MESSAGES.IDX")
        .arg(number);
}

OrderExport ExportOrderList(Database& db, const QString& accountNo, const QString& orderFile)
{
    OrderExport result;
    // One transaction, one snapshot: the rows and the lines read with them
    // are the same list, whatever another workstation stores meanwhile.
    Transaction snapshot(db);
    const ResultRows lineless = db.select(
        QStringLiteral("SELECT LABID FROM PATFILE P WHERE NOT EXISTS (SELECT 1 FROM PATFILEDAILY D "
                       "WHERE D.PAT_IDX = P.PAT_IDX) ORDER BY LABID"));
    // These are read before the export rows so that, after a confirmed send, they can be removed
    // together with the sent patients.
    for (const QVariantList& row : lineless.rows)
        result.linelessLabIds.append(row.value(0).toInt());
    MemTable rows = db.selectTable(OrderExportQuery(accountNo));
    rows.open();
    rows.first();
    // An empty export returns NoOrderId() and an error, with ok still false; saveToFile is never
    // reached, so ORDER.XML stays as it was.
    if (rows.eof()) {
        result.orderId = NoOrderId();
        result.error = QStringLiteral("no patient with a name and procedures is on the list");
        return result;
    }
    // The first row's RLABID stands as the order id of the whole list.
    result.orderId = rows.asText(QStringLiteral("RLABID"));
    for (; !rows.eof(); rows.next()) {
        result.labIds.append(int(rows.asInteger(QStringLiteral("LABID"))));
        result.specimenIds.append(rows.asText(QStringLiteral("RLABID")));
    }
    // Every PATFILEDAILY line is read with its owner's LabID, and only lines whose owner is among
    // the exported rows are kept; the set makes each check a hash look-up.
    const QSet<int> sent(result.labIds.begin(), result.labIds.end());
    const ResultRows owners = db.select(QStringLiteral(
        "SELECT D.IDX, P.LABID FROM PATFILEDAILY D JOIN PATFILE P ON P.PAT_IDX = D.PAT_IDX"));
    for (const QVariantList& row : owners.rows)
        if (sent.contains(row.value(1).toInt()))
            result.lineIds.append(row.value(0).toInt());
    snapshot.commit();
    rows.saveToFile(orderFile);
    // ok depends only on the first row having an RLABID: rows whose first RLABID is empty are
    // still written to the file, but ok is false.
    result.ok = !result.orderId.isEmpty();
    if (!result.ok)
        result.error = QStringLiteral("the list's first patient has no order id (RLABID)");
    return result;
}
