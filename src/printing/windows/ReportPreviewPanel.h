#pragma once

#include "platform/print/DocumentPrinter.h"

#include <QWidget>

class DocumentPageView;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

// The report preview of the main window (the content of its order-list
// panel): the report printer's name, one page of the document at a zoom of
// 70 to 250 per cent (90 to begin with), "Prev" and "Next", "Print" (on
// the printer and under the title the report was produced with), "Save as
// PDF" and "Close". While it lives it is the preview of the document
// printer it was given, so that every report produced is shown here.
// The controls carry the object names the tests look up (lbPrinter,
// Page, btPrev, btNext, btPrint, btClosePrn, zoom).
class ReportPreviewPanel : public QWidget, public DocumentPreview
{
    Q_OBJECT
public:
    explicit ReportPreviewPanel(DocumentPrinter& printer, QWidget* parent = nullptr);
    ~ReportPreviewPanel() override;

    // DocumentPreview: shows the first page and announces itself (opened).
    void showDocument(const PageDocument& document) override;
    const PageDocument& document() const;
    int currentPage() const; // from 1

    // Handlers
    void btPrevClick();
    void btNextClick();
    void btPrintClick();
    void btSavePdfClick();
    void zoomChange(int percent);

Q_SIGNALS:
    // A document arrived: the panel wants to be seen.
    void opened();
    // "Close" was pressed.
    void closed();

private:
    void showPage(int index);

    DocumentPrinter& printer_;
    QLabel* printerName_;      // lbPrinter
    QLabel* pageNumber_;       // lbPage: "Page 1 of 3"
    QScrollArea* scroll_;      // holds the page
    DocumentPageView* view_;   // Page
    QPushButton* prevButton_;  // btPrev
    QPushButton* nextButton_;  // btNext
    QPushButton* printButton_; // btPrint
    QPushButton* saveButton_;  // btSavePdf
    QPushButton* closeButton_; // btClosePrn
    QSlider* zoom_;            // zoom
};
