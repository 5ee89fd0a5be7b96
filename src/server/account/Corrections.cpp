/*
 * Reads the account's set-aside patients and sends back their insurance corrections: each
 * qualifying row becomes one update that clears RECVDATE and sets DRAWNDATE to the current date,
 * and the whole script goes in one remote call.
 */
#include "server/account/Corrections.h"

#include "app/Tdm.h"
#include "platform/data/MemTable.h"
#include "platform/db/SqlText.h"
#include "server/RemoteCalls.h"

namespace {
bool qualifies(const MemTable& rows, int row)
{
    // Blankness is judged after trimming, though the script sends the values untrimmed.
    return !rows.value(row, QStringLiteral("INSID")).toString().trimmed().isEmpty() &&
           !rows.value(row, QStringLiteral("MEMBERID")).toString().trimmed().isEmpty();
}
} // namespace

RemoteResult DownloadRejected(TDM& dm)
{
    return RemoteSelect(
        dm, QStringLiteral("SELECT P.LABID,P.NAME,P.SEX,P.BDATE,P.AGE,P.AGEU,P.ACCOUNT,P.PHYSICIAN,"
                           "P.WDATE,P.RECVDATE,P.EXLABID,P.MEDONEID,P.INSID,P.MEMBERID FROM "
                           "PATFILE p WHERE P.ACCOUNT=%1 AND P.RECVDATE IS NOT NULL")
                .arg(SqlWholeNumber(dm.account.AccountNo)));
}

QString CorrectionScript(const MemTable& rows)
{
    QString script;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!qualifies(rows, row))
            continue;
        script += QStringLiteral("update PATFILE SET RECVDATE=NULL,DRAWNDATE=CURRENT_DATE,INSID=%1,"
                                 "MEMBERID=%2 WHERE LABID=%3;")
                      .arg(SqlString(rows.value(row, QStringLiteral("INSID")).toString()),
                           SqlString(rows.value(row, QStringLiteral("MEMBERID")).toString()),
                           SqlWholeNumber(rows.value(row, QStringLiteral("LABID")).toString()));
    }
    return script;
}

CorrectionUpload UploadCorrections(TDM& dm, const MemTable& rows)
{
    CorrectionUpload upload;
    // The script is built before any call, so an error while building it stops the upload with
    // nothing sent.
    const QString script = CorrectionScript(rows);
    for (int row = 0; row < rows.rowCount(); ++row)
        upload.corrections += qualifies(rows, row) ? 1 : 0;
    upload.ok = script.isEmpty() || RemoteScript(dm, script).ok();
    return upload;
}
