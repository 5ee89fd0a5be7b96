/*
 * Bundles the context's network parts into a WebService and adds logging around them. send and
 * fetch pass through to the HTTP client and the downloader. Each adds a "REFUSED" log entry when
 * an address was not called.
 */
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

HttpResult WebService::send(const QString& method, const QString& address,
                            const QString& serverUrl) const
{
    const HttpResult result = web2.send(method, address);
    if (result.refused)
        logExchange(QStringLiteral("REFUSED"), result.error, serverUrl);
    return result;
}

HttpResult WebService::fetch(const QString& address, const QString& localFile) const
{
    const HttpResult result = download.download(address, localFile);
    // fetch names the context's ServerUrl in the log, while send names the server its caller
    // passes.
    if (result.refused)
        logExchange(QStringLiteral("REFUSED"), result.error, addresses.ServerUrl);
    return result;
}

bool WebService::hasLogin() const
{
    // A login needs both a user name and a password.
    return !web2.settings().userName.isEmpty() && !web2.settings().password.isEmpty();
}

bool CheckConnection(const WebService& ws)
{
    // Without a login the check fails without sending anything.
    if (!ws.hasLogin())
        return false;
    // Clears earlier fields, so the acknowledgement request carries none.
    ws.web2.clearRequest();
    return ws.send(QStringLiteral("GET"), ws.addresses.AckUrl, ws.addresses.ServerUrl).ok;
}
