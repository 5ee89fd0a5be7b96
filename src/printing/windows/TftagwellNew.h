#pragma once

#include "app/labeldriver/Tagwell.h"
#include "platform/print/Spooler.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class LabelPageView;

// The label preview: shows a drawn label at 300 per cent with the printer it
// will go to; "Print Label" prints it there, "Save as PDF" keeps it as a
// file. Shown without blocking when the driver previews instead of printing
// (install it with TTagwell::setPreview). The controls carry the object
// names the tests look up (lbl1, Page, btn1, btSave).
class TftagwellNew : public QDialog, public LabelPreview
{
    Q_OBJECT
public:
    explicit TftagwellNew(Spooler spooler = Spooler(), QWidget* parent = nullptr);

    // LabelPreview: takes the page and shows the window, not modal.
    void showLabel(const LabelPage& page, const QString& printer) override;

    // Handlers.
    void FormShow();
    void btn1Click();
    void btSaveClick();

    // Writes the label as a PDF file; throws KestrovaError when it cannot.
    void saveAsPdf(const QString& path) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Spooler spooler_;
    QScrollArea* scroll_ = nullptr;
    QLabel* printer_ = nullptr;          // lbl1: the current printer
    LabelPageView* labelView_ = nullptr; // Page
};
