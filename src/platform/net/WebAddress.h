#pragma once

#include <QString>

// True for an absolute http or https address that names a host
// ("https://lab.example/help/guide.html"). Addresses that come from the
// laboratory's settings are opened only when they are such addresses, so a
// file path, a script or another program's scheme never reaches a browser.
bool IsWebAddress(const QString& address);
