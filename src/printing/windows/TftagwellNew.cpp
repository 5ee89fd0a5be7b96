/*
 * Builds a non-modal label preview window that shows a label page at three times its size under a
 * banner with the current printer. showLabel loads the page and brings the window forward. The
 * banner is refreshed from the spooler each time the window is shown and each time a label
 * arrives. Print Label sends the shown page as a PDF job to the spooler's current printer, and
 * Save writes the same PDF to a chosen file. Errors from either action appear in an error box.
 */
#include "printing/windows/TftagwellNew.h"

#include "platform/core/Error.h"
#include "platform/widgets/ErrorBox.h"
#include "printing/windows/LabelPageView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

// The window is a tool window with only a title and a close button, and it stays non-modal so the
// main window remains usable.
TftagwellNew::TftagwellNew(Spooler spooler, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      spooler_(std::move(spooler))
{
    setWindowTitle(QStringLiteral("Label Preview"));
    setModal(false);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // The placeholder text is replaced by FormShow before the window is seen.
    printer_ = new QLabel(QStringLiteral("<<Printer>>"), this);
    printer_->setObjectName(QStringLiteral("lbl1"));
    printer_->setAlignment(Qt::AlignCenter);
    QFont consolas(QStringLiteral("Consolas"));
    consolas.setStyleHint(QFont::Monospace);
    consolas.setPixelSize(19);
    printer_->setFont(consolas);
    printer_->setAutoFillBackground(true);
    QPalette green = printer_->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    green.setColor(QPalette::WindowText, Qt::white);
    printer_->setPalette(green);

    // The view is unparented until the scroll area takes it over in setWidget.
    labelView_ = new LabelPageView;
    labelView_->setObjectName(QStringLiteral("Page"));
    // The zoom is 300 per cent of the label's true size.
    labelView_->setZoom(300);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(labelView_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* print = new QPushButton(QStringLiteral("Print Label"), this);
    print->setObjectName(QStringLiteral("btn1"));
    auto* save = new QPushButton(QStringLiteral("Save as PDF..."), this);
    save->setObjectName(QStringLiteral("btSave"));
    connect(print, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(save, &QPushButton::clicked, this, [this] { btSaveClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(print);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(printer_);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);

    resize(714, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The second argument is not used.
void TftagwellNew::showLabel(const LabelPage& page, const QString&)
{
    labelView_->setPage(page);
    show();
    raise();
    activateWindow();
    // FormShow is called again because showEvent does not fire when the window is already visible,
    // and the banner must follow a printer that has changed since.
    FormShow();
}

void TftagwellNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TftagwellNew::FormShow()
{
    const QString printer = spooler_.currentPrinter();
    // An empty current printer shows a request to select a printer instead of a name.
    printer_->setText(printer.isEmpty() ? QStringLiteral("** Select Printer **") : printer);
}

void TftagwellNew::btn1Click()
{
    reportErrors(
        [this] {
            const LabelPage& page = labelView_->page();
            // The page's title becomes the job's name, and the job goes to whatever printer is
            // current at the moment of the click.
            spooler_.SendPdfJob(spooler_.currentPrinter(), page.title(), page.toPdf());
        },
        this);
}

void TftagwellNew::btSaveClick()
{
    const std::optional<QString> path = windowPrompts().ChooseSaveFile(
        QStringLiteral("Save Label as PDF"), QStringLiteral("label.pdf"),
        QStringLiteral("PDF documents (*.pdf)"));
    // A cancelled dialog does nothing; errors from saving show as an error box.
    if (path)
        reportErrors([&] { saveAsPdf(*path); }, this);
}

void TftagwellNew::saveAsPdf(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any earlier file as it was.
    QSaveFile file(path);
    // A failure to open, to write or to commit throws with the file's error text, and btSaveClick
    // reports it.
    if (!file.open(QIODevice::WriteOnly) || file.write(labelView_->page().toPdf()) < 0 ||
        !file.commit())
        throw KestrovaError(QStringLiteral("The label could not be saved as \"%1\": %2")
                                .arg(path, file.errorString()));
}
