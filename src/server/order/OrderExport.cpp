#include "server/order/OrderExport.h"

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/SqlText.h"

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

OrderExport ExportOrderList(TDM& dm)
{
    OrderExport result;
    // read before the rows: a patient saved after this is not on the list
    const ResultRows lineless = dm.ibdb.select(
        QStringLiteral("SELECT LABID FROM PATFILE P WHERE NOT EXISTS (SELECT 1 FROM PATFILEDAILY D "
                       "WHERE D.PAT_IDX = P.PAT_IDX) ORDER BY LABID"));
    for (const QVariantList& row : lineless.rows)
        result.linelessLabIds.append(row.value(0).toInt());
    MemTable rows = dm.ibdb.selectTable(OrderExportQuery(dm.account.AccountNo));
    rows.open();
    rows.first();
    if (rows.eof()) {
        result.orderId = NoOrderId();
        result.error = QStringLiteral("no patient with a name and procedures is on the list");
        return result;
    }
    result.orderId = rows.asText(QStringLiteral("RLABID"));
    for (; !rows.eof(); rows.next())
        result.labIds.append(int(rows.asInteger(QStringLiteral("LABID"))));
    rows.saveToFile(resolveCaseInsensitive(dm.ExeDir + OrderFileName()));
    result.ok = !result.orderId.isEmpty();
    if (!result.ok)
        result.error = QStringLiteral("the list's first patient has no order id (RLABID)");
    return result;
}
