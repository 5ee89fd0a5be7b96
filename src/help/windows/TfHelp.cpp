/*
 * Builds the help window: a banner, a left panel with one clickable icon and label per HELP.URL
 * entry, and a HelpBrowser filling the rest. FormCreate rebuilds the links from the configuration
 * and remembers the text in listText_; showEvent rebuilds them when that text has changed. The
 * eventFilter turns a mouse release on any link into GoToHelpClick, which looks the entry up by
 * its number and hands its address to the browser. layOut places the parts and runs on every
 * resize.
 */
#include "help/windows/TfHelp.h"

#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "help/windows/HelpBrowser.h"
#include "platform/widgets/ErrorBox.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kBannerHeight = 94;
constexpr int kPanelWidth = 201;

QPixmap bannerPicture()
{
    // The picture is drawn 1200 wide and stretched to the banner's width, because the label scales
    // its contents.
    QPixmap pm(1200, kBannerHeight);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), 0);
    g.setColorAt(0, QColor(18, 52, 99));
    g.setColorAt(1, QColor(56, 118, 178));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 50));
    // The lines start one banner height to the left of the picture, so the diagonals also cover
    // the left corner.
    for (int x = -kBannerHeight; x < pm.width(); x += 18)
        p.drawLine(x, kBannerHeight, x + kBannerHeight, 0);
    return pm;
}

QPixmap documentIcon()
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(31, 78, 140), 2));
    p.setBrush(QColor(232, 239, 248));
    p.drawRoundedRect(QRectF(9, 4, 22, 30), 3, 3);
    // The lines are drawn at y 12, 17 and 22 inside the page shape.
    for (int y = 12; y <= 26; y += 5)
        p.drawLine(13, y, 27, y);
    return pm;
}
} // namespace

TfHelp::TfHelp(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TfHelp"));
    setWindowTitle(QStringLiteral("Help"));
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(true);
    setStyleSheet(QStringLiteral("#TfHelp { background: white; }"));
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);

    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("Image1"));
    banner_->setScaledContents(true);
    banner_->setPixmap(bannerPicture());
    title_ = new QLabel(QStringLiteral("Help Documents"), banner_);
    title_->setObjectName(QStringLiteral("Label1"));
    QFont big(QStringLiteral("Times New Roman"));
    big.setPixelSize(67);
    title_->setFont(big);
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title_->setGeometry(20, 6, 800, 82);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setStyleSheet(QStringLiteral("#Panel1 { background: white; }"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    icon_ = new QLabel(panel_);
    icon_->setObjectName(QStringLiteral("icon"));
    icon_->setPixmap(documentIcon());
    icon_->hide();
    close_ = new QPushButton(QStringLiteral("Close"), panel_);
    close_->setObjectName(QStringLiteral("btClose"));
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &TfHelp::btCloseClick);

    // Each fetch makes a new client from dm's current web settings; the lambdas hold dm by
    // reference, so dm must outlive the browser.
    browser_ = new HelpBrowser(
        [&dm](const QUrl& url) {
            HttpClient client = HelpClient(dm);
            return FetchHelpDocument(client, url);
        },
        [&dm](const QString& address) { return dm.OpenInBrowser(address); }, this);
    layOut();
    // it places its controls for any size: a small screen only shrinks it
    setProperty("screenFit", QStringLiteral("resize"));
}

void TfHelp::FormCreate()
{
    // The old links are deleted first, so a rebuild after a configuration change does not stack
    // labels.
    qDeleteAll(links_);
    links_.clear();
    // The text is kept so showEvent can tell whether the list has changed since.
    listText_ = dm_.config().GetConfigText(Config::HelpUrl);
    entries_ = ReadHelpList(listText_);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(10);
    for (int i = 0; i < entries_.size(); ++i) {
        const int n = i + 1; // the link number
        auto* icon = new QLabel(panel_);
        icon->setObjectName(QStringLiteral("i%1").arg(n));
        // The icon is copied from the hidden template icon_.
        icon->setPixmap(icon_->pixmap());
        // The links are laid out 25 to a column, 40 px apart: n = 3 puts the icon at (10, 90) and
        // its label at (50, 100); from n = 26 on, a further column starts.
        icon->setGeometry(((n - 1) / 25) * 375 + 10, ((n - 1) % 25) * 40 + 10, 40, 40);
        auto* label = new QLabel(entries_[i].caption, panel_);
        label->setObjectName(QStringLiteral("lb%1").arg(n));
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("QLabel { color: grey; background: transparent; }"
                                            "QLabel:hover { color: red; }"));
        label->move(((n - 1) / 25) * 180 + 50, ((n - 1) % 25) * 40 + 20);
        label->adjustSize();
        for (QLabel* item : {icon, label}) {
            // The property holds the entry's number from HELP.URL, not its list position, because
            // entry numbers can have gaps.
            item->setProperty("helpEntry", entries_[i].number);
            item->setCursor(Qt::PointingHandCursor);
            item->installEventFilter(this);
            item->show();
            links_ << item;
        }
    }
}

void TfHelp::GoToHelpClick(int entryNumber)
{
    // A number with no entry does nothing.
    for (const HelpEntry& entry : entries_) {
        if (entry.number == entryNumber) {
            browser_->navigate(entry.address);
            return;
        }
    }
}

void TfHelp::showEvent(QShowEvent* event)
{
    // The list comes with the laboratory's configuration, which the start-up
    // check may have brought after the window was made.
    if (dm_.config().GetConfigText(Config::HelpUrl) != listText_)
        FormCreate();
    QDialog::showEvent(event);
}

void TfHelp::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // layOut depends on width and height, so it runs after the base has applied the new size.
    layOut();
}

void TfHelp::layOut()
{
    banner_->setGeometry(0, 0, width(), kBannerHeight);
    panel_->setGeometry(0, kBannerHeight, kPanelWidth, height() - kBannerHeight);
    // The Close button sits 46 px above the bottom of the panel, at its full width less 10 px on
    // each side.
    close_->setGeometry(10, panel_->height() - 46, kPanelWidth - 20, 36);
    browser_->setGeometry(kPanelWidth, kBannerHeight, width() - kPanelWidth,
                          height() - kBannerHeight);
}

bool TfHelp::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release counts as a click; presses and other events go on to the base.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant entry = watched->property("helpEntry");
        // Only the link labels and icons carry helpEntry, so other watched objects are left to the
        // base.
        if (entry.isValid()) {
            // Any error from the navigation is reported through reportErrors with this window, and
            // the event is consumed.
            reportErrors([this, &entry] { GoToHelpClick(entry.toInt()); }, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
