/*
 * Edits the proxy settings in a panel. btSettingsClick loads them from the TDM's configuration and
 * toggles the panel, and the Show Password box switches the mask. Close hands all six values to
 * TDM::SaveProxySettings and then hides the panel. Nothing is written until Close, so hiding the
 * panel through btSettingsClick drops any typing.
 */
#include "entry/windows/ProxyPanel.h"

#include "app/ProxyConfig.h"
#include "app/Tdm.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/ErrorBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

ProxyPanel::ProxyPanel(TDM& dm, QWidget* parent)
    : RoundedPanel(QStringLiteral("pnProxy"), QStringLiteral(" Proxy Settings"), parent), dm_(dm)
{
    resize(380, 300);
    QWidget* b = body();
    auto* form = new QFormLayout;
    const auto box = [b](const char* name) {
        auto* e = new QLineEdit(b);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    eServer = box("eServer");
    eUsername = box("eUsername");
    ePass = box("ePass");
    // the password shows an "x" for every character
    ePass->setEchoMode(QLineEdit::Password);
    ePass->setStyleSheet(QStringLiteral("lineedit-password-character: 120;"));
    ePort = box("ePort");
    // The port box starts with ProxySettings::DefaultPort until btSettingsClick loads the stored
    // port.
    ePort->setText(QString::number(ProxySettings::DefaultPort));
    form->addRow(QStringLiteral("Server"), eServer);
    form->addRow(QStringLiteral("Username"), eUsername);
    form->addRow(QStringLiteral("Password"), ePass);
    form->addRow(QStringLiteral("Port"), ePort);
    auto* holder = new QWidget(b);
    holder->setGeometry(4, 4, 356, 130);
    holder->setLayout(form);
    makeLabel(b, "lbProxyNote", QStringLiteral("In case of an error default port 8080"),
              QRect(8, 138, 350, 20));
    cbProxy = new QCheckBox(QStringLiteral("Use Proxy settings to connect"), b);
    cbProxy->setObjectName(QStringLiteral("cbProxy"));
    cbProxy->setGeometry(8, 162, 300, 22);
    cbShow = new QCheckBox(QStringLiteral("Show Password"), b);
    cbShow->setObjectName(QStringLiteral("cbShow"));
    cbShow->setGeometry(8, 188, 200, 22);
    btnCloseProxy =
        makeButton(b, "btnCloseProxy", QStringLiteral("Close"), QRect(268, 222, 92, 34));

    connect(cbShow, &QCheckBox::clicked, this, &ProxyPanel::cbShowClick);
    // Close runs through reportErrors. If SaveProxySettings throws, hide is not reached and the
    // panel stays open with the typed values.
    connect(btnCloseProxy, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btnCloseProxyClick(); }, this); });
}

void ProxyPanel::btSettingsClick()
{
    const ProxySettings stored = ReadProxySettings(dm_.config());
    eServer->setText(stored.server);
    eUsername->setText(stored.user);
    ePass->setText(stored.password);
    ePort->setText(QString::number(stored.port));
    cbShow->setChecked(stored.showPassword);
    cbProxy->setChecked(stored.use);
    // setChecked does not emit clicked, so the mask is set here to match the loaded Show Password
    // state.
    cbShowClick();
    setVisible(!isVisible());
    // raise puts a newly shown panel above its sibling widgets; the boxes are refilled even when
    // this call hides the panel.
    if (isVisible())
        raise();
}

void ProxyPanel::cbShowClick()
{
    ePass->setEchoMode(cbShow->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void ProxyPanel::btnCloseProxyClick()
{
    // The braces fill ProxySettings by position: use, server, port, user, password, show password.
    // The member order of ProxySettings must match this list.
    dm_.SaveProxySettings({cbProxy->isChecked(), eServer->text(),
                           ProxySettings::portFrom(ePort->text()), eUsername->text(), ePass->text(),
                           cbShow->isChecked()});
    hide();
}
