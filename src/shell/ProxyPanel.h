#pragma once

#include "platform/widgets/RoundedPanel.h"

class TDM;
class QCheckBox;
class QLineEdit;

// The proxy settings of the web-service client (" Proxy Settings"). The
// controls carry the object names the tests look up (eServer, cbProxy, ...).
class ProxyPanel : public RoundedPanel
{
    Q_OBJECT
public:
    ProxyPanel(TDM& dm, QWidget* parent);

    // "Proxy  Settings": fills the boxes from the configuration, then shows
    // a hidden panel or hides a visible one (without saving).
    void btSettingsClick();
    // "Show Password": clear text or the mask "x".
    void cbShowClick();
    // "Close": stores the six settings, applies them and hides the panel.
    void btnCloseProxyClick();

private:
    TDM& dm_;
    QLineEdit* server_;       // eServer
    QLineEdit* user_;         // eUsername
    QLineEdit* password_;     // ePass
    QLineEdit* port_;         // ePort
    QCheckBox* useProxy_;     // cbProxy
    QCheckBox* showPassword_; // cbShow
};
