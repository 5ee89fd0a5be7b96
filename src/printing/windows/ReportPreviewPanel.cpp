/*
 * Builds the preview panel: a page view inside a scroll area, a page caption, the printer caption,
 * the navigation and output buttons, and a zoom slider. The constructor registers the panel with
 * the document printer, and the destructor withdraws it. The printer calls showDocument for each
 * report, which resets the view to the first page and emits opened. Every page change goes through
 * showPage so that the "Page n of m" caption follows the view, and Print and Save act on the
 * document the view holds.
 */
#include "printing/windows/ReportPreviewPanel.h"

#include "platform/core/UserPrompts.h"
#include "platform/widgets/DocumentPageView.h"
#include "platform/widgets/ErrorBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// The slider's limits; zoomChange clamps to the same limits again.
constexpr int kZoomMin = 70;
constexpr int kZoomMax = 250;
constexpr int kZoomStart = 90;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

ReportPreviewPanel::ReportPreviewPanel(DocumentPrinter& printer, QWidget* parent)
    : QWidget(parent), printer_(printer)
{
    setObjectName(QStringLiteral("ReportPreview"));
    printerName_ = new QLabel(this);
    printerName_->setObjectName(QStringLiteral("lbPrinter"));
    printerName_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    printerName_->setStyleSheet(QStringLiteral("color: blue;"));
    pageNumber_ = new QLabel(this);
    pageNumber_->setObjectName(QStringLiteral("lbPage"));

    // The view is created without a parent; setWidget hands it to the scroll area, which then owns
    // it.
    view_ = new DocumentPageView;
    view_->setObjectName(QStringLiteral("Page"));
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    prevButton_ = button(this, "btPrev", QStringLiteral("Prev"));
    nextButton_ = button(this, "btNext", QStringLiteral("Next"));
    printButton_ = button(this, "btPrint", QStringLiteral("Print"));
    saveButton_ = button(this, "btSavePdf", QStringLiteral("Save as PDF"));
    closeButton_ = button(this, "btClosePrn", QStringLiteral("Close"));
    zoom_ = new QSlider(Qt::Horizontal, this);
    zoom_->setObjectName(QStringLiteral("zoom"));
    zoom_->setRange(kZoomMin, kZoomMax);
    zoom_->setValue(kZoomStart);
    zoom_->setToolTip(QStringLiteral("Preview Zoom Level"));
    // The slider value is set before valueChanged is connected, so the view's starting zoom is set
    // here directly and zoomChange does not run during construction.
    view_->setZoom(kZoomStart);

    // Each button runs its handler inside reportErrors, so an exception from printing or saving
    // shows as an error box on this panel instead of escaping the click.
    const auto on = [this](QPushButton* b, void (ReportPreviewPanel::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { reportErrors([this, handler] { (this->*handler)(); }, this); });
    };
    on(prevButton_, &ReportPreviewPanel::btPrevClick);
    on(nextButton_, &ReportPreviewPanel::btNextClick);
    on(printButton_, &ReportPreviewPanel::btPrintClick);
    on(saveButton_, &ReportPreviewPanel::btSavePdfClick);
    // Close only emits closed; hiding or removing the panel is up to whoever listens.
    connect(closeButton_, &QPushButton::clicked, this, &ReportPreviewPanel::closed);
    connect(zoom_, &QSlider::valueChanged, this, &ReportPreviewPanel::zoomChange);

    auto* top = new QHBoxLayout;
    top->addWidget(pageNumber_);
    top->addStretch();
    top->addWidget(printerName_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(prevButton_);
    buttons->addWidget(nextButton_);
    buttons->addWidget(zoom_, 1);
    buttons->addWidget(printButton_);
    buttons->addWidget(saveButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);

    // From here on, every document the printer produces is passed to showDocument.
    printer_.setPreview(this);
}

ReportPreviewPanel::~ReportPreviewPanel()
{
    // The preview is cleared only if it is still this panel, so a panel that replaced it stays
    // registered.
    if (printer_.preview() == this)
        printer_.setPreview(nullptr);
}

void ReportPreviewPanel::showDocument(const PageDocument& document)
{
    view_->setDocument(document);
    printerName_->setText(document.printerCaption);
    // Each new document starts at its first page, whatever page the previous one showed.
    showPage(0);
    Q_EMIT opened();
}

const PageDocument& ReportPreviewPanel::document() const
{
    return view_->document();
}

int ReportPreviewPanel::currentPage() const
{
    // The view counts pages from 0, while the caption and callers count from 1.
    return view_->page() + 1;
}

void ReportPreviewPanel::showPage(int index)
{
    view_->setPage(index);
    // For example, index 1 of a three-page document reads "Page 2 of 3".
    pageNumber_->setText(
        QStringLiteral("Page %1 of %2").arg(currentPage()).arg(document().pageCount()));
}

void ReportPreviewPanel::btPrevClick()
{
    // On the first page Prev does nothing.
    if (view_->page() > 0)
        showPage(view_->page() - 1);
}

void ReportPreviewPanel::btNextClick()
{
    // On the last page Next does nothing; for example, with 3 pages, index 2 plus 1 is not below
    // 3.
    if (view_->page() + 1 < document().pageCount())
        showPage(view_->page() + 1);
}

void ReportPreviewPanel::btPrintClick()
{
    printer_.print(document());
}

void ReportPreviewPanel::btSavePdfClick()
{
    // A cancelled file dialog gives no path, and nothing is saved.
    const std::optional<QString> path = windowPrompts().ChooseSaveFile(
        QStringLiteral("Save as PDF"), QStringLiteral("order-list.pdf"),
        QStringLiteral("PDF documents (*.pdf)"));
    if (path)
        document().savePdf(*path);
}

void ReportPreviewPanel::zoomChange(int percent)
{
    // The slider's range already keeps the value inside these limits, and the clamp keeps any
    // other caller inside them too.
    view_->setZoom(std::clamp(percent, kZoomMin, kZoomMax));
}
