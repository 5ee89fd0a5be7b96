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

    lbl1 = new QLabel(QStringLiteral("<<Printer>>"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignCenter);
    QFont consolas(QStringLiteral("Consolas"));
    consolas.setStyleHint(QFont::Monospace);
    consolas.setPixelSize(19);
    lbl1->setFont(consolas);
    lbl1->setAutoFillBackground(true);
    QPalette green = lbl1->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    green.setColor(QPalette::WindowText, Qt::white);
    lbl1->setPalette(green);

    Page = new LabelPageView;
    Page->setObjectName(QStringLiteral("Page"));
    Page->setZoom(300);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(Page);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    btn1 = new QPushButton(QStringLiteral("Print Label"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btSave = new QPushButton(QStringLiteral("Save as PDF..."), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btn1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(lbl1);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);

    resize(714, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TftagwellNew::showLabel(const LabelPage& page, const QString&)
{
    Page->setPage(page);
    show();
    raise();
    activateWindow();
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
    lbl1->setText(printer.isEmpty() ? QStringLiteral("** Select Printer **") : printer);
}

void TftagwellNew::btn1Click()
{
    reportErrors(
        [this] {
            const LabelPage& page = Page->page();
            spooler_.SendPdfJob(spooler_.currentPrinter(), page.title(), page.toPdf());
        },
        this);
}

void TftagwellNew::btSaveClick()
{
    const std::optional<QString> path = windowPrompts().ChooseSaveFile(
        QStringLiteral("Save Label as PDF"), QStringLiteral("label.pdf"),
        QStringLiteral("PDF documents (*.pdf)"));
    if (path)
        reportErrors([&] { saveAsPdf(*path); }, this);
}

void TftagwellNew::saveAsPdf(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Page->page().toPdf()) < 0 || !file.commit())
        throw KestrovaError(QStringLiteral("The label could not be saved as \"%1\": %2")
                                .arg(path, file.errorString()));
}
