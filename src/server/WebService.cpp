#include "server/WebService.h"

#include "app/Tdm.h"
#include "platform/core/Clock.h"

WebService WebServiceOf(TDM& dm)
{
    return WebService{dm.web2,    dm.download, dm.addresses,        dm.log,
                      dm.clock(), dm.ExeDir,   dm.account.AccountNo};
}

void WebService::logExchange(const QString& title, const QString& text,
                             const QString& serverUrl) const
{
    log.LogExchange(clock.now(), title, text, serverUrl, accountNo);
}

bool CheckConnection(const WebService& ws)
{
    ws.web2.clearRequest();
    return ws.web2.get(ws.addresses.AckUrl).ok;
}
