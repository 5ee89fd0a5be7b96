/*
 * The boxes mirror a ProxySettings value: btSettingsClick reads the stored settings into them and
 * toggles the panel, and btnCloseProxyClick builds a ProxySettings from them and hands it to TDM.
 * Nothing is stored until Close, so reopening the panel replaces unsaved edits with the stored
 * values.
 */
#include "shell/ProxyPanel.h"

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
    server_ = box("eServer");
    user_ = box("eUsername");
    password_ = box("ePass");
    // the password shows an "x" for every character
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 120;"));
    port_ = box("ePort");
    // The port starts at ProxySettings::DefaultPort until stored settings are read.
    port_->setText(QString::number(ProxySettings::DefaultPort));
    form->addRow(QStringLiteral("Server"), server_);
    form->addRow(QStringLiteral("Username"), user_);
    form->addRow(QStringLiteral("Password"), password_);
    form->addRow(QStringLiteral("Port"), port_);
    // The form layout sits in its own holder widget so that it fills a fixed area of the body,
    // above the controls that are placed by geometry.
    auto* holder = new QWidget(b);
    holder->setGeometry(4, 4, 356, 130);
    holder->setLayout(form);
    makeLabel(b, "lbProxyNote", QStringLiteral("In case of an error default port 8080"),
              QRect(8, 138, 350, 20));
    useProxy_ = makeCheckBox(b, "cbProxy", QStringLiteral("Use Proxy settings to connect"),
                             QRect(8, 162, 300, 22));
    showPassword_ =
        makeCheckBox(b, "cbShow", QStringLiteral("Show Password"), QRect(8, 188, 200, 22));
    makeButton(b, "btnCloseProxy", QStringLiteral("Close"), QRect(268, 222, 92, 34),
               [this] { reportErrors([this] { btnCloseProxyClick(); }, this); });

    connect(showPassword_, &QCheckBox::clicked, this, &ProxyPanel::cbShowClick);
}

void ProxyPanel::btSettingsClick()
{
    const ProxySettings stored = ReadProxySettings(dm_.config(), dm_.ExeDir);
    server_->setText(stored.server);
    user_->setText(stored.user);
    password_->setText(stored.password);
    port_->setText(QString::number(stored.port));
    showPassword_->setChecked(stored.showPassword);
    useProxy_->setChecked(stored.use);
    // setChecked does not emit clicked, so the mask is applied here to match the stored Show
    // Password flag.
    cbShowClick();
    setVisible(!isVisible());
    if (isVisible())
        raise();
}

void ProxyPanel::cbShowClick()
{
    password_->setEchoMode(showPassword_->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void ProxyPanel::btnCloseProxyClick()
{
    // If saving throws, hide is not reached and the panel stays open with what was typed; the port
    // text passes through portFrom.
    dm_.SaveProxySettings({useProxy_->isChecked(), server_->text(),
                           ProxySettings::portFrom(port_->text()), user_->text(), password_->text(),
                           showPassword_->isChecked()});
    hide();
}
