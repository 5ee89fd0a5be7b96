/*
 * Parses the trimmed address strictly and accepts only absolute http or https addresses, in any
 * case, that name a host.
 */
#include "platform/net/WebAddress.h"

#include <QUrl>

bool IsWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
