#pragma once

#include "server/RemoteResult.h"

#include <QString>

class MemTable;
class TDM;

// The orders the laboratory set aside for wrong insurance data, and the
// corrections the site sends back.

// The account's patients whose RECVDATE marks them as set aside: LABID,
// NAME, SEX, BDATE, AGE, AGEU, ACCOUNT, PHYSICIAN, WDATE, RECVDATE, EXLABID,
// MEDONEID, INSID, MEMBERID.
RemoteResult DownloadRejected(TDM& dm);

// One statement for every row whose INSID and MEMBERID are both filled:
// the values as typed (quoted, apostrophes doubled) and the LABID, which
// must be a whole number (KestrovaError otherwise, and nothing is built).
// The statements follow one another, each ending with ";".
QString CorrectionScript(const MemTable& rows);

// What an upload did.
struct CorrectionUpload
{
    int corrections = 0; // rows sent
    bool ok = false;     // the laboratory accepted them, or there was nothing to send
};

// Sends the corrections of the rows in one script; nothing is sent when no
// row qualifies.
CorrectionUpload UploadCorrections(TDM& dm, const MemTable& rows);
