/*
 * Builds the panel shown during remote work: a spinner on its own 100 ms timer, a bold status
 * line, and a clock line. The 500 ms timer refreshes the clock line from the injected Clock only
 * while the panel is shown.
 */
#include "server/windows/CommunicationPanel.h"

#include "platform/core/Clock.h"
#include "platform/widgets/FormControls.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QTimer>

namespace {
// A ring of dots, one of them dark, moving round while the panel shows.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("spinner"));
        auto* turn = new QTimer(this);
        turn->setInterval(100);
        connect(turn, &QTimer::timeout, this, [this] {
            // Twelve 100 ms steps make one full turn.
            step_ = (step_ + 1) % kDots;
            update();
        });
        turn->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const qreal radius = qMin(width(), height()) / 2.0 - 4;
        for (int i = 0; i < kDots; ++i) {
            // Dot step_ has age 0 and alpha 255, and the dot before it has age 11 and alpha 255 -
            // 2200/12 = 72, so a fading tail trails the dark dot.
            const int age = (step_ - i + kDots) % kDots;
            p.setBrush(QColor(31, 78, 140, 255 - age * 200 / kDots));
            p.setPen(Qt::NoPen);
            // save and restore keep each dot's rotation from adding to the next one.
            p.save();
            p.rotate(360.0 * i / kDots);
            p.drawEllipse(QPointF(0, -radius), 3.5, 3.5);
            p.restore();
        }
    }

private:
    static constexpr int kDots = 12;
    int step_ = 0;
};
} // namespace

CommunicationPanel::CommunicationPanel(const Clock& clock, QWidget* parent)
    : RoundedPanel(QStringLiteral("ComPanel"), QStringLiteral(" Connecting..."), parent),
      clock_(clock)
{
    resize(420, 170);
    QWidget* b = body();
    spinner_ = new Spinner(b);
    spinner_->setGeometry(8, 8, 44, 44);
    time_ = makeLabel(b, "lbClock", QString(), QRect(64, 8, 340, 22));
    status_ = makeLabel(b, "ComStatus", QStringLiteral("Com Status"), QRect(64, 40, 340, 22));
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    makeLabel(b, "lbWait", QStringLiteral("Please wait until this message is gone"),
              QRect(8, 80, 400, 22));
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("ClockTimer"));
    clockTimer_->setInterval(500);
    connect(clockTimer_, &QTimer::timeout, this, &CommunicationPanel::tick);
}

QString CommunicationPanel::clockText(const QDateTime& at)
{
    // The C locale keeps English day and month names whatever the system locale is; with ap the
    // hour runs on the 12-hour clock.
    return QLocale::c().toString(at, QStringLiteral("dddd, MMMM/dd/yyyy hh:mm:ss ap"));
}

void CommunicationPanel::showStatus(const QString& status)
{
    status_->setText(status);
    show();
    raise();
    // repaint paints now instead of on a later event-loop pass, which the blocking work that
    // follows would hold back.
    repaint();
}

void CommunicationPanel::setStatus(const QString& status)
{
    status_->setText(status);
    // While the panel is hidden only the text changes; the next show paints it.
    if (isVisible())
        repaint();
}

QString CommunicationPanel::status() const
{
    return status_->text();
}

void CommunicationPanel::tick()
{
    time_->setText(clockText(clock_.now()));
}

void CommunicationPanel::showEvent(QShowEvent* event)
{
    RoundedPanel::showEvent(event);
    // Filling the clock first avoids an empty clock line for the first 500 ms.
    tick();
    clockTimer_->start();
}

void CommunicationPanel::hideEvent(QHideEvent* event)
{
    clockTimer_->stop();
    RoundedPanel::hideEvent(event);
}
