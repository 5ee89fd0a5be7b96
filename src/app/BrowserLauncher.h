#pragma once

#include <QString>

// Opens web pages for the operations; the windows layer implements it.
class BrowserLauncher
{
public:
    virtual ~BrowserLauncher() = default;
    // A plain browser window at (10, 10), 800 x 640, brought to the front.
    // False when no browser could be opened.
    virtual bool ShowWebPage(const QString& address) = 0;
    // A new visible browser window with the address; false when none opened.
    virtual bool OpenInBrowser(const QString& address) = 0;
};
