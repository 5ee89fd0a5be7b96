/*
 * Builds the printer settings dialog and keeps every control in step with the configuration store.
 * The constructor only lays out the widgets and connects them. FormCreate must then fill both
 * radio lists from the spooler and load the stored values; during that load the loading_ flag
 * stops the value-changed handlers from writing the same values back. After loading, each user
 * change goes straight to the store, and any failure in the store shows as an error box. The two
 * printer lists are built the same way: a button group plus a layout that ends in a stretch.
 */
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
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The key's text is passed along so that a stored value that is not a number fails with the
// setting's name.
double storedNumber(const ConfigStore& config, const ConfigKey& key)
{
    return RequireDecimalNumber(key.text(), config.GetConfig(key));
}

// A number written in its shortest decimal form: 2.5, 2.25, 20.
QString shortestDecimal(double value)
{
    // The C locale always writes "." as the decimal point; for example, 2.50 becomes "2.5" and
    // 20.0 becomes "20".
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Uses the context's configuration and a default-constructed spooler.
TfPrint::TfPrint(TDM& dm, QWidget* parent) : TfPrint(dm.config(), Spooler(), parent) {}

// The dialog is modal and has no frame, so its own title label and Close button stand in for the
// window's title bar.
TfPrint::TfPrint(ConfigStore& config, Spooler spooler, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), config_(config),
      spooler_(std::move(spooler))
{
    setObjectName(QStringLiteral("TfPrint"));
    setModal(true);

    auto* title = new QLabel(QStringLiteral("  Select Printers"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setAutoFillBackground(true);
    QPalette bar = title->palette();
    bar.setColor(QPalette::Window, QColor(0x2b, 0x57, 0x9a));
    bar.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(bar);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    title->setFont(titleFont);
    title->setMinimumHeight(32);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btClose"));
    connect(close, &QPushButton::clicked, this, [this] { btCloseClick(); });

    // label printer group
    auto* labelGroup = new QGroupBox(QStringLiteral(" Select Barcode Printer"), this);
    labelGroup->setObjectName(QStringLiteral("AdvSmoothPanel1"));
    // printerList fills labelPrinters_ and list1Layout_ through its reference parameters; they
    // must be set before the connections below and before FormCreate.
    QGroupBox* list1 = printerList("rgPrinters1", labelPrinters_, list1Layout_);
    labelWidth_ = new QDoubleSpinBox(this);
    labelWidth_->setObjectName(QStringLiteral("bcSize"));
    labelWidth_->setDecimals(2);
    labelWidth_->setSingleStep(0.1);
    // Allows a width of 0 up to 99.99, with two decimals.
    labelWidth_->setRange(0, 99.99);
    textMargin_ = new QSpinBox(this);
    textMargin_->setObjectName(QStringLiteral("bcTextM"));
    // The margins may be negative, with the same limit on both sides.
    textMargin_->setRange(-9999, 9999);
    barcodeMargin_ = new QSpinBox(this);
    barcodeMargin_->setObjectName(QStringLiteral("bcBcMargin"));
    barcodeMargin_->setRange(-9999, 9999);
    graphicDriver_ = new QCheckBox(QStringLiteral("Graphic Driver"), this);
    graphicDriver_->setObjectName(QStringLiteral("cbGraph"));
    graphicDriver_->setStyleSheet(QStringLiteral("QCheckBox { color: red; font-weight: bold; }"));
    preview_ = new QCheckBox(QStringLiteral("Preview Label"), this);
    preview_->setObjectName(QStringLiteral("cbPreview"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Barcode Size"), labelWidth_);
    fields->addRow(QStringLiteral("Text Margin"), textMargin_);
    fields->addRow(QStringLiteral("Barcode Margin"), barcodeMargin_);
    fields->addRow(graphicDriver_);
    fields->addRow(preview_);
    auto* panel1 = new QHBoxLayout(labelGroup);
    panel1->addWidget(list1, 1);
    panel1->addLayout(fields);

    // report printer group
    auto* reportGroup = new QGroupBox(QStringLiteral(" Select Report Printer"), this);
    reportGroup->setObjectName(QStringLiteral("AdvSmoothPanel2"));
    QGroupBox* list2 = printerList("rgPrinters2", reportPrinters_, list2Layout_);
    auto* panel2 = new QHBoxLayout(reportGroup);
    panel2->addWidget(list2);

    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(labelGroup, 1);
    layout->addWidget(reportGroup, 1);
    layout->addLayout(bottom);

    // buttonClicked is emitted only for a user click or click(), not for setChecked, so the
    // selection that FormCreate makes is not stored again.
    connect(labelPrinters_, &QButtonGroup::buttonClicked, this, [this] { rgPrinters1Click(); });
    connect(reportPrinters_, &QButtonGroup::buttonClicked, this, [this] { rgPrinters2Click(); });
    // valueChanged is also emitted by setValue, which is why the three spin box handlers check
    // loading_.
    connect(labelWidth_, &QDoubleSpinBox::valueChanged, this, [this] { bcSizeChange(); });
    connect(textMargin_, &QSpinBox::valueChanged, this, [this] { bcTextMChange(); });
    connect(barcodeMargin_, &QSpinBox::valueChanged, this, [this] { bcBcMarginChange(); });
    // clicked is not emitted by setChecked, so the two check box handlers need no loading_ check.
    connect(graphicDriver_, &QCheckBox::clicked, this, [this] { cbGraphClick(); });
    connect(preview_, &QCheckBox::clicked, this, [this] { cbPreviewClick(); });

    resize(629, 624);
    // Centres the dialog on the primary screen's available area, when there is a screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QGroupBox* TfPrint::printerList(const char* name, QButtonGroup*& group, QVBoxLayout*& entries)
{
    auto* box = new QGroupBox(QStringLiteral(" Printers "), this);
    // The group is parented to the box and is deleted with it.
    group = new QButtonGroup(box);
    group->setObjectName(QString::fromLatin1(name));
    group->setExclusive(true);
    // The inner widget has no parent until setWidget gives it to the scroll area.
    auto* inner = new QWidget;
    entries = new QVBoxLayout(inner);
    // The stretch stays the last item; fillList inserts entries in front of it, so the buttons sit
    // at the top.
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
    // Removes and deletes the old entries, so filling the list again does not add duplicates.
    for (QAbstractButton* b : list->buttons()) {
        list->removeButton(b);
        delete b;
    }
    for (const QString& name : printers) {
        auto* button = new QRadioButton(name);
        // Inserting at count minus 1 keeps the new button in front of the stretch; the layout
        // gives the button its parent.
        entries->insertWidget(entries->count() - 1, button);
        list->addButton(button);
    }
}

void TfPrint::selectEntry(QButtonGroup* list, const QString& name)
{
    // no entry checked is allowed only while the list is not exclusive
    const bool exclusive = list->exclusive();
    // An exclusive group does not let its checked button be unchecked, so all entries can be
    // cleared only while exclusivity is off; the guard restores it on every way out.
    list->setExclusive(false);
    const auto restore = qScopeGuard([&] { list->setExclusive(exclusive); });
    for (QAbstractButton* b : list->buttons())
        b->setChecked(!name.isEmpty() && b->text().compare(name, Qt::CaseInsensitive) == 0);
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
    // With no entry checked the result is empty, and storePrinter then stores nothing.
    const QAbstractButton* b = list->checkedButton();
    return b ? b->text() : QString();
}

void TfPrint::clickPrinter(QButtonGroup* list, const QString& name)
{
    // Unlike selectEntry, this match is exact and case-sensitive. click() checks the entry and
    // emits buttonClicked, which runs the list's click handler.
    for (QAbstractButton* b : list->buttons())
        if (b->text() == name)
            b->click();
}

void TfPrint::FormCreate()
{
    // what is loaded is not stored again
    const QScopedValueRollback loading(loading_, true);

    const QStringList printers = spooler_.printers();
    fillList(labelPrinters_, printers, list1Layout_);
    fillList(reportPrinters_, printers, list2Layout_);
    selectEntry(labelPrinters_, config_.GetConfig(Config::BarcodePrinter, QString()));
    selectEntry(reportPrinters_, config_.GetConfig(Config::ReportPrinter));
    // the report printer is the process's current printer (empty: default)
    Spooler::setCurrentPrinter(selectedPrinter(reportPrinters_));

    labelWidth_->setValue(storedNumber(config_, Config::BarcodeSize));
    // The margins are stored as decimal numbers and rounded to the nearest whole number for the
    // spin boxes; for example, 2.5 becomes 3.
    barcodeMargin_->setValue(qRound(storedNumber(config_, Config::BarcodeBcMargin)));
    textMargin_->setValue(qRound(storedNumber(config_, Config::BarcodeTextMargin)));
    // Only "G" checks the graphic driver box; any other stored value leaves it unchecked.
    graphicDriver_->setChecked(config_.GetConfig(Config::BarcodeDriver) == QStringLiteral("G"));
    preview_->setChecked(config_.Flag(Config::BarcodePreview));
}

void TfPrint::storePrinter(QButtonGroup* list, const ConfigKey& key)
{
    const QString name = selectedPrinter(list);
    // Nothing is checked, so nothing is stored.
    if (name.isEmpty())
        return;
    // A failure to store shows as an error box instead of leaving the click handler.
    reportErrors([&] { config_.AddConfig(key, name); }, this);
}

void TfPrint::rgPrinters1Click()
{
    storePrinter(labelPrinters_, Config::BarcodePrinter);
}

void TfPrint::rgPrinters2Click()
{
    storePrinter(reportPrinters_, Config::ReportPrinter);
}

void TfPrint::bcSizeChange()
{
    // The value set during FormCreate came from the store and is not written again.
    if (loading_)
        return;
    // The width is stored in its shortest form, so a spin value of 2.50 is stored as "2.5".
    reportErrors(
        [&] { config_.AddConfig(Config::BarcodeSize, shortestDecimal(labelWidth_->value())); },
        this);
}

void TfPrint::bcTextMChange()
{
    if (loading_)
        return;
    reportErrors(
        [&] {
            // The margins are whole numbers and are stored without decimals.
            config_.AddConfig(Config::BarcodeTextMargin, QString::number(textMargin_->value()));
        },
        this);
}

void TfPrint::bcBcMarginChange()
{
    if (loading_)
        return;
    reportErrors(
        [&] {
            config_.AddConfig(Config::BarcodeBcMargin, QString::number(barcodeMargin_->value()));
        },
        this);
}

void TfPrint::cbGraphClick()
{
    reportErrors(
        [&] {
            // The driver is stored as "G" when checked and "E" otherwise.
            config_.AddConfig(Config::BarcodeDriver, graphicDriver_->isChecked()
                                                         ? QStringLiteral("G")
                                                         : QStringLiteral("E"));
        },
        this);
}

void TfPrint::cbPreviewClick()
{
    // The preview check box maps directly to a boolean flag in the store.
    reportErrors([&] { config_.SetFlag(Config::BarcodePreview, preview_->isChecked()); }, this);
}

void TfPrint::btCloseClick()
{
    // Every setting is already stored, so closing saves nothing.
    close();
}
