#include "app/windows/TfPass.h"

#include "app/LoginCheck.h"
#include "app/Tdm.h"
#include "platform/widgets/ErrorBox.h"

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
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& where)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(where);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

// Input turns upper case as it is typed.
void upperCaseInput(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& typed) {
        if (typed == typed.toUpper())
            return;
        const int cursor = box->cursorPosition();
        box->setText(typed.toUpper());
        box->setCursorPosition(cursor);
    });
}
} // namespace

TfPass::TfPass(TDM& dm, QWidget* parent, std::function<void()> terminate)
    : QDialog(parent), dm_(dm), terminate_(std::move(terminate))
{
    setObjectName(QStringLiteral("TfPass"));
    setWindowTitle(QStringLiteral("Kestrova"));
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(829, 579);

    Label6 = label(this, "Label6", QStringLiteral("Kestrova 10.3"), QRect(60, 60, 500, 60));
    QFont big = Label6->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2.6);
    Label6->setFont(big);
    Label5 = label(this, "Label5", QStringLiteral("version"), QRect(60, 124, 80, 20));
    lbVersion = label(this, "lbVersion", QStringLiteral("4.0"), QRect(140, 124, 80, 20));
    lbVersion->hide();
    Label7 = label(this, "Label7", QString(), QRect(740, 540, 60, 20));
    Label7->hide();

    Label1 = label(this, "Label1", QStringLiteral("USER"), QRect(260, 300, 120, 24));
    eUser = new QLineEdit(this);
    eUser->setObjectName(QStringLiteral("eUser"));
    eUser->setGeometry(380, 298, 220, 28);
    upperCaseInput(eUser);
    Label2 = label(this, "Label2", QStringLiteral("PASSWORD"), QRect(260, 344, 120, 24));
    eKey = new QLineEdit(this);
    eKey->setObjectName(QStringLiteral("eKey"));
    eKey->setGeometry(380, 342, 220, 28);
    eKey->setEchoMode(QLineEdit::Password);
    eKey->setStyleSheet(QStringLiteral("lineedit-password-character: 120;"));
    upperCaseInput(eKey);

    AdvGlowButton1 = new QPushButton(QStringLiteral("Enter"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setGeometry(480, 392, 120, 36);
    AdvGlowButton1->setDefault(true);
    connect(AdvGlowButton1, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btCloseClick(); }, this); });

    // Fade-in: fully transparent at creation, 20 levels more every 100 ms up to 240.
    setWindowOpacity(0.0);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfPass::Timer1Timer);
    Timer1->start();
}

void TfPass::Timer1Timer()
{
    alpha_ += 20;
    setWindowOpacity(qMin(alpha_, 255) / 255.0);
    if (alpha_ >= 240)
        Timer1->stop();
}

void TfPass::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Label7->setText(QString::number(dm_.InsuranceList.size()));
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
    for (int x = -height(); x < width(); x += 24)
        p.drawLine(x, height(), x + height(), 0);
}

void TfPass::btCloseClick()
{
    dm_.config().AddConfig(Config::ProgramLocal, lbVersion->text());
    close();
}

void TfPass::done(int result)
{
    // every way of closing the window checks the login, once
    if (!checked_) {
        checked_ = true;
        FormClose();
    }
    QDialog::done(result);
}

void TfPass::FormClose()
{
    good_ =
        LoginMatches(eUser->text(), eKey->text(), dm_.account.RemoteUser, dm_.account.RemotePass);
    if (good_)
        return;
    dm_.ShowNotice(QStringLiteral("User/Pass Fail"), QStringLiteral("Application will close"));
    if (terminate_)
        terminate_();
    else
        QCoreApplication::exit(1);
}
