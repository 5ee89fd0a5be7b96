#pragma once

#include "platform/print/Spooler.h"

#include <QDialog>

class ConfigStore;
struct ConfigKey;
class TDM;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QSpinBox;
class QVBoxLayout;

// The printer settings: the label printer and the report printer among the
// installed printers, the label width and margins, the graphic driver and
// the label preview. Every choice is stored in the configuration at once.
// The controls carry the object names the tests look up (rgPrinters1,
// bcSize, cbGraph, ...).
class TfPrint : public QDialog
{
    Q_OBJECT
public:
    TfPrint(ConfigStore& config, Spooler spooler = Spooler(), QWidget* parent = nullptr);
    explicit TfPrint(TDM& dm, QWidget* parent = nullptr);

    // Fills the printer lists and loads the stored settings; makes the
    // report printer the current printer. Throws KestrovaError when a
    // stored size or margin is not a number.
    void FormCreate();

    // Handlers: each stores its control's value.
    void rgPrinters1Click();
    void rgPrinters2Click();
    void bcSizeChange();
    void bcTextMChange();
    void bcBcMarginChange();
    void cbGraphClick();
    void cbPreviewClick();
    void btCloseClick();

    // The printer names of a list (rgPrinters1, rgPrinters2), and the one
    // selected (empty for none).
    QStringList printerEntries(const QButtonGroup* list) const;
    QString selectedPrinter(const QButtonGroup* list) const;
    // Selects the entry as a click would and runs the click handler.
    void clickPrinter(QButtonGroup* list, const QString& name);

private:
    QGroupBox* printerList(const char* name, QButtonGroup*& group, QVBoxLayout*& entries);
    void fillList(QButtonGroup* list, const QStringList& printers, QVBoxLayout* entries);
    void selectEntry(QButtonGroup* list, const QString& name);
    void storePrinter(QButtonGroup* list, const ConfigKey& key);

    ConfigStore& config_;
    Spooler spooler_;
    QVBoxLayout* list1Layout_ = nullptr;
    QVBoxLayout* list2Layout_ = nullptr;
    bool loading_ = false;

    QButtonGroup* labelPrinters_ = nullptr;  // rgPrinters1
    QButtonGroup* reportPrinters_ = nullptr; // rgPrinters2
    QDoubleSpinBox* labelWidth_ = nullptr;   // bcSize
    QSpinBox* textMargin_ = nullptr;         // bcTextM
    QSpinBox* barcodeMargin_ = nullptr;      // bcBcMargin
    QCheckBox* graphicDriver_ = nullptr;     // cbGraph
    QCheckBox* preview_ = nullptr;           // cbPreview
};
