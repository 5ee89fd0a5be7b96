#include "printing/windows/TfPrint.h"

#include "app/ConfigStore.h"
#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/widgets/ErrorBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

double storedNumber(const ConfigStore& config, const ConfigKey& key)
{
    return RequireDecimalNumber(key.text(), config.GetConfig(key));
}

// A number written in its shortest decimal form: 2.5, 2.25, 20.
QString shortestDecimal(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

TfPrint::TfPrint(TDM& dm, QWidget* parent) : TfPrint(dm.config(), Spooler(), parent) {}

TfPrint::TfPrint(ConfigStore& config, Spooler spooler, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), config_(config),
      spooler_(std::move(spooler))
{
    setObjectName(QStringLiteral("TfPrint"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("  Select Printers"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    QPalette bar = Label1->palette();
    bar.setColor(QPalette::Window, QColor(0x2b, 0x57, 0x9a));
    bar.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(bar);
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    Label1->setFont(titleFont);
    Label1->setMinimumHeight(32);

    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });

    // label printer group
    AdvSmoothPanel1 = new QGroupBox(QStringLiteral(" Select Barcode Printer"), this);
    QGroupBox* list1 = printerList(rgPrinters1, list1Layout_);
    bcSize = new QDoubleSpinBox(this);
    bcSize->setObjectName(QStringLiteral("bcSize"));
    bcSize->setDecimals(2);
    bcSize->setSingleStep(0.1);
    bcSize->setRange(0, 99.99);
    bcTextM = new QSpinBox(this);
    bcTextM->setObjectName(QStringLiteral("bcTextM"));
    bcTextM->setRange(-9999, 9999);
    bcBcMargin = new QSpinBox(this);
    bcBcMargin->setObjectName(QStringLiteral("bcBcMargin"));
    bcBcMargin->setRange(-9999, 9999);
    cbGraph = new QCheckBox(QStringLiteral("Graphic Driver"), this);
    cbGraph->setObjectName(QStringLiteral("cbGraph"));
    cbGraph->setStyleSheet(QStringLiteral("QCheckBox { color: red; font-weight: bold; }"));
    cbPreview = new QCheckBox(QStringLiteral("Preview Label"), this);
    cbPreview->setObjectName(QStringLiteral("cbPreview"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Barcode Size"), bcSize);
    fields->addRow(QStringLiteral("Text Margin"), bcTextM);
    fields->addRow(QStringLiteral("Barcode Margin"), bcBcMargin);
    fields->addRow(cbGraph);
    fields->addRow(cbPreview);
    auto* panel1 = new QHBoxLayout(AdvSmoothPanel1);
    panel1->addWidget(list1, 1);
    panel1->addLayout(fields);

    // report printer group
    AdvSmoothPanel2 = new QGroupBox(QStringLiteral(" Select Report Printer"), this);
    QGroupBox* list2 = printerList(rgPrinters2, list2Layout_);
    auto* panel2 = new QHBoxLayout(AdvSmoothPanel2);
    panel2->addWidget(list2);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(AdvSmoothPanel1, 1);
    layout->addWidget(AdvSmoothPanel2, 1);
    layout->addLayout(bottom);

    connect(rgPrinters1, &QButtonGroup::buttonClicked, this, [this] { rgPrinters1Click(); });
    connect(rgPrinters2, &QButtonGroup::buttonClicked, this, [this] { rgPrinters2Click(); });
    connect(bcSize, &QDoubleSpinBox::valueChanged, this, [this] { bcSizeChange(); });
    connect(bcTextM, &QSpinBox::valueChanged, this, [this] { bcTextMChange(); });
    connect(bcBcMargin, &QSpinBox::valueChanged, this, [this] { bcBcMarginChange(); });
    connect(cbGraph, &QCheckBox::clicked, this, [this] { cbGraphClick(); });
    connect(cbPreview, &QCheckBox::clicked, this, [this] { cbPreviewClick(); });

    resize(629, 624);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QGroupBox* TfPrint::printerList(QButtonGroup*& group, QVBoxLayout*& entries)
{
    auto* box = new QGroupBox(QStringLiteral(" Printers "), this);
    group = new QButtonGroup(box);
    group->setExclusive(true);
    auto* inner = new QWidget;
    entries = new QVBoxLayout(inner);
    entries->addStretch();
    auto* scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(scroll);
    return box;
}

void TfPrint::fillList(QButtonGroup* list, const QStringList& printers, QVBoxLayout* entries)
{
    for (QAbstractButton* b : list->buttons()) {
        list->removeButton(b);
        delete b;
    }
    for (const QString& name : printers) {
        auto* button = new QRadioButton(name);
        entries->insertWidget(entries->count() - 1, button);
        list->addButton(button);
    }
}

void TfPrint::selectEntry(QButtonGroup* list, const QString& name)
{
    const bool exclusive = list->exclusive();
    list->setExclusive(false);
    for (QAbstractButton* b : list->buttons())
        b->setChecked(!name.isEmpty() && b->text().compare(name, Qt::CaseInsensitive) == 0);
    list->setExclusive(exclusive);
}

QStringList TfPrint::printerEntries(const QButtonGroup* list) const
{
    QStringList names;
    for (const QAbstractButton* b : list->buttons())
        names.append(b->text());
    return names;
}

QString TfPrint::selectedPrinter(const QButtonGroup* list) const
{
    const QAbstractButton* b = list->checkedButton();
    return b ? b->text() : QString();
}

void TfPrint::clickPrinter(QButtonGroup* list, const QString& name)
{
    for (QAbstractButton* b : list->buttons())
        if (b->text() == name)
            b->click();
}

void TfPrint::FormCreate()
{
    loading_ = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{loading_};

    const QStringList printers = spooler_.printers();
    fillList(rgPrinters1, printers, list1Layout_);
    fillList(rgPrinters2, printers, list2Layout_);
    selectEntry(rgPrinters1, config_.GetConfig(Config::BarcodePrinter, QString()));
    selectEntry(rgPrinters2, config_.GetConfig(Config::ReportPrinter));
    // the report printer is the process's current printer (empty: default)
    Spooler::setCurrentPrinter(selectedPrinter(rgPrinters2));

    bcSize->setValue(storedNumber(config_, Config::BarcodeSize));
    bcBcMargin->setValue(qRound(storedNumber(config_, Config::BarcodeBcMargin)));
    bcTextM->setValue(qRound(storedNumber(config_, Config::BarcodeTextMargin)));
    cbGraph->setChecked(config_.GetConfig(Config::BarcodeDriver) == QStringLiteral("G"));
    cbPreview->setChecked(config_.Flag(Config::BarcodePreview));
}

void TfPrint::storePrinter(QButtonGroup* list, const ConfigKey& key)
{
    const QString name = selectedPrinter(list);
    if (name.isEmpty())
        return;
    reportErrors([&] { config_.AddConfig(key, name); }, this);
}

void TfPrint::rgPrinters1Click()
{
    storePrinter(rgPrinters1, Config::BarcodePrinter);
}

void TfPrint::rgPrinters2Click()
{
    storePrinter(rgPrinters2, Config::ReportPrinter);
}

void TfPrint::bcSizeChange()
{
    if (loading_)
        return;
    reportErrors([&] { config_.AddConfig(Config::BarcodeSize, shortestDecimal(bcSize->value())); },
                 this);
}

void TfPrint::bcTextMChange()
{
    if (loading_)
        return;
    reportErrors(
        [&] { config_.AddConfig(Config::BarcodeTextMargin, QString::number(bcTextM->value())); },
        this);
}

void TfPrint::bcBcMarginChange()
{
    if (loading_)
        return;
    reportErrors(
        [&] { config_.AddConfig(Config::BarcodeBcMargin, QString::number(bcBcMargin->value())); },
        this);
}

void TfPrint::cbGraphClick()
{
    reportErrors(
        [&] {
            config_.AddConfig(Config::BarcodeDriver,
                              cbGraph->isChecked() ? QStringLiteral("G") : QStringLiteral("E"));
        },
        this);
}

void TfPrint::cbPreviewClick()
{
    reportErrors([&] { config_.SetFlag(Config::BarcodePreview, cbPreview->isChecked()); }, this);
}

void TfPrint::btCloseClick()
{
    close();
}
