#include "app/Tdm.h"

#include <QDir>

void TDM::SetUpWebClients()
{
    HttpSettings web;
    web.timeoutMs = 30000;
    web.maxRedirects = 15;
    web.userName = deployment_.serviceUser;
    web.password = deployment_.servicePassword;
    // A relative file name is taken from the program folder.
    const QString ca = deployment_.caFile.trimmed();
    web.caFile = ca.isEmpty() || QDir::isAbsolutePath(ca) ? ca : ExeDir + ca;
    // the login and the orders go only to the hosts the site names; the
    // server list is fetched only from them too, since it decides where
    // the login goes
    web.allowedHosts = deployment_.serviceHosts();
    web2.setSettings(web);

    // The server-list file lies on the maker's public site: no credentials.
    HttpSettings direct = web;
    direct.userName.clear();
    direct.password.clear();
    download.setSettings(direct);
}
