/*
 * The login dialog, laid out by hand at fixed positions over a painted background. A 100 ms timer
 * fades it in from fully transparent. Each time it is shown, it centres on the primary screen and
 * refreshes the hidden insurance count. Whichever way the window closes, done() runs the login
 * check exactly once. A failed check shows a notice and then ends the program, through the
 * injected terminate callback or by asking the event loop to exit with code 1.
 */
#include "app/windows/TfPass.h"

#include "app/LoginCheck.h"
#include "app/Tdm.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/UpperCaseInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// Creates a white-text label with a fixed object name and position. The parent takes ownership of
// it.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& where)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(where);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}
} // namespace

TfPass::TfPass(TDM& dm, QWidget* parent, std::function<void()> terminate)
    : QDialog(parent), dm_(dm), terminate_(std::move(terminate))
{
    setObjectName(QStringLiteral("TfPass"));
    setWindowTitle(QStringLiteral("Kestrova"));
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(true);
    // The size is fixed because every child widget is placed with absolute coordinates inside 829
    // by 579.
    setFixedSize(829, 579);

    QLabel* product =
        label(this, "Label6", QStringLiteral("Kestrova 10.3"), QRect(60, 60, 500, 60));
    QFont big = product->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2.6);
    product->setFont(big);
    label(this, "Label5", QStringLiteral("version"), QRect(60, 124, 80, 20));
    version_ = label(this, "lbVersion", QStringLiteral("4.0"), QRect(140, 124, 80, 20));
    // These labels stay hidden but still hold text. lbVersion's text is what btCloseClick records.
    version_->hide();
    insuranceCount_ = label(this, "Label7", QString(), QRect(740, 540, 60, 20));
    insuranceCount_->hide();

    label(this, "Label1", QStringLiteral("USER"), QRect(260, 300, 120, 24));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("eUser"));
    user_->setGeometry(380, 298, 220, 28);
    upperCaseInput(user_);
    label(this, "Label2", QStringLiteral("PASSWORD"), QRect(260, 344, 120, 24));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("eKey"));
    password_->setGeometry(380, 342, 220, 28);
    password_->setEchoMode(QLineEdit::Password);
    // Each typed character is drawn as character code 120, 'x', instead of the style's default
    // mask character.
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 120;"));
    upperCaseInput(password_);

    auto* enter = new QPushButton(QStringLiteral("Enter"), this);
    enter->setObjectName(QStringLiteral("AdvGlowButton1"));
    enter->setGeometry(480, 392, 120, 36);
    enter->setDefault(true);
    // The click handler runs inside reportErrors with this window as parent, so an exception from
    // btCloseClick does not escape the event loop.
    connect(enter, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btCloseClick(); }, this); });

    // Fade-in: fully transparent at creation, 20 levels more every 100 ms up to 240.
    setWindowOpacity(0.0);
    fadeIn_ = new QTimer(this);
    fadeIn_->setObjectName(QStringLiteral("Timer1"));
    fadeIn_->setInterval(100);
    connect(fadeIn_, &QTimer::timeout, this, &TfPass::Timer1Timer);
    fadeIn_->start();
}

void TfPass::setProgramVersion(const QString& version)
{
    version_->setText(version);
}

// alpha_ goes 20, 40, … 240, so the fade stops after 12 ticks, about 1.2 s. It ends at 240/255,
// roughly 0.94 opacity, not fully opaque.
void TfPass::Timer1Timer()
{
    alpha_ += 20;
    setWindowOpacity(qMin(alpha_, 255) / 255.0);
    if (alpha_ >= 240)
        fadeIn_->stop();
}

// Moving by the difference of the two centres places the window's middle on the middle of the
// screen's usable area.
void TfPass::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    insuranceCount_->setText(QString::number(dm_.InsuranceList.size()));
    QDialog::showEvent(event);
}

void TfPass::paintEvent(QPaintEvent*)
{
    // the stretched background picture
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(18, 52, 99));
    g.setColorAt(1, QColor(56, 118, 178));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // Stripes are drawn at 45°, 24 px apart, in translucent white. Starting at -height() lets the
    // first lines enter from the bottom-left corner so the whole window is covered.
    for (int x = -height(); x < width(); x += 24)
        p.drawLine(x, height(), x + height(), 0);
}

// close() ends up in done(), so the login is checked after the version is written to the config.
void TfPass::btCloseClick()
{
    dm_.config().AddConfig(Config::ProgramLocal, version_->text());
    close();
}

// The check ignores result, so Escape or a reject is checked just like Enter. checked_ stops a
// second call to done() from checking or terminating again.
void TfPass::done(int result)
{
    // every way of closing the window checks the login, once
    if (!checked_) {
        checked_ = true;
        FormClose();
    }
    QDialog::done(result);
}

// When the login is good, this returns quietly. On failure, execution still returns here after
// terminate_ or exit, and done() goes on to close the dialog.
void TfPass::FormClose()
{
    good_ = LoginMatches(user_->text(), password_->text(), dm_.account.RemoteUser,
                         dm_.account.RemotePass);
    if (good_)
        return;
    dm_.ShowNotice(QStringLiteral("User/Pass Fail"), QStringLiteral("Application will close"));
    if (terminate_)
        terminate_();
    else
        QCoreApplication::exit(1);
}
