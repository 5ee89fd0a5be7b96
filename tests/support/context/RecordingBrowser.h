#pragma once

#include "app/BrowserLauncher.h"

#include <QStringList>

// The desktop's browser as a test sees it: the addresses the program asked
// it to show, answered as `opens` says (false: no browser could open).
class RecordingBrowser final : public BrowserLauncher
{
public:
    bool ShowWebPage(const QString& address) override
    {
        shown << address;
        return opens;
    }
    bool OpenInBrowser(const QString& address) override
    {
        opened << address;
        return opens;
    }

    QStringList shown;
    QStringList opened;
    bool opens = true;
};
