#pragma once

#include "entry/windows/RoundedPanel.h"

class TDM;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The proxy settings of the web-service client (" Proxy Settings").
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

    QLineEdit *eServer, *eUsername, *ePass, *ePort;
    QCheckBox *cbProxy, *cbShow;
    QPushButton* btnCloseProxy;

private:
    TDM& dm_;
};
