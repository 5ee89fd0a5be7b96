#pragma once

#include "server/sync/ReferenceSyncRun.h"

#include <QString>
#include <QStringList>
#include <optional>

class TDM;

// What the start-up check did.
struct StartupCheckReport
{
    bool connected = false; // the ack address answered
    bool webConfig = false; // the configuration section "WEB" arrived
    QStringList stored;     // what was brought up to date, one line each
    QStringList failed;     // what failed, one line each
    // The second line of the new-version panel when a newer version is
    // offered with a download address; nothing otherwise.
    std::optional<QString> newVersion;
    bool priceRight = false;       // the account may see prices
    bool priceRightFailed = false; // the price-right query itself failed
    QString messageAddress;        // a message page to show now; empty: none

    bool ok() const { return connected && failed.isEmpty(); }
};

// The check that runs once after the login: connectivity, the laboratory's
// configuration, the access report, the account's data, then departments,
// catalogue and usage counters when their versions or dates ask for it
// (each stored version or date only after its synchronisation succeeded,
// so a failed one runs again at the next start), the new version, the
// working data reopened (or the forced update), the price right and the
// message page. A remote failure is shown by its call and the next steps
// run; a local error is shown with ShowError and recorded, and the check
// goes on.
StartupCheckReport RunStartupCheck(TDM& dm, SyncProgress& progress);
