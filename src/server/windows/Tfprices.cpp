/*
 * Holds the downloaded prices in a local MemTable that model_ shows in the grid, and the two
 * search entries filter that table as the user types. Each entry remembers its text before the
 * latest key, and PriceSearchFilter turns the previous and the current text into a filter. done
 * sends every ending of the dialog through FormClose, which detaches and closes the table and
 * empties the searches, so each opening starts empty until prices are loaded.
 */
#include "server/windows/Tfprices.h"

#include "app/Tdm.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/MemTableModel.h"
#include "platform/widgets/UpperCaseInput.h"
#include "server/account/AccountPrices.h"
#include "server/windows/ServiceControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

namespace {
QLineEdit* searchBox(QWidget* parent, const char* name, const QString& caption, const QRect& at)
{
    auto* label = new QLabel(caption, parent);
    // The caption sits 20 pixels above its box and is as wide as the box.
    label->setGeometry(at.x(), at.y() - 20, at.width(), 18);
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(at);
    upperCaseInput(box);
    return box;
}
} // namespace

Tfprices::Tfprices(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("Tfprices"));
    setWindowTitle(QStringLiteral("fprices"));
    setModal(true);
    resize(900, 600);

    QPushButton* get = makeButton(this, "btGetPrices", QStringLiteral("Get Account Prices"),
                                  QRect(12, 12, 180, 34));
    code_ = searchBox(this, "Edit1", QStringLiteral("Search Code"), QRect(220, 26, 140, 26));
    words_ =
        searchBox(this, "Edit2", QStringLiteral("Search Description"), QRect(380, 26, 300, 26));
    QPushButton* clean = makeButton(this, "btClean", QStringLiteral("x"), QRect(690, 24, 30, 30));

    // prices right-aligned, in cents
    const auto price = [](const char* field, const char* header) {
        return MemTableModel::Column{QString::fromLatin1(field), QString::fromLatin1(header),
                                     Qt::AlignRight | Qt::AlignVCenter, 2};
    };
    model_ = new MemTableModel({{QStringLiteral("GCODE"), QStringLiteral("VOSK-CODE")},
                                {QStringLiteral("DESCRIPTION"), QStringLiteral("DESCRIPTION")},
                                price("DLIST_PRICE", "LIST_PRICE"),
                                price("DISCOUNT_PRICE", "DISCOUNT_PRICE"),
                                price("SPECIAL_PRICE", "SPECIAL_PRICE"),
                                {QStringLiteral("DEPTNAME"), QStringLiteral("DEPT_NAME")}},
                               this);
    grid_ = serviceGrid(this, "DBGrid1", model_, QRect(12, 62, 876, 480));
    grid_->setColumnWidth(0, 90);
    grid_->setColumnWidth(1, 300);
    // Columns 2 to 4 are the three prices, each 120 wide.
    for (int column = 2; column <= 4; ++column)
        grid_->setColumnWidth(column, 120);
    grid_->setColumnWidth(5, 160);

    bar_ = busyBar(this, "bar", QRect(12, 554, 600, 24));
    QPushButton* closeButton =
        makeButton(this, "btClose", QStringLiteral("Close"), QRect(776, 550, 112, 34));

    connect(get, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btGetPricesClick(); }, this); });
    connect(clean, &QPushButton::clicked, this, &Tfprices::btCleanClick);
    connect(closeButton, &QPushButton::clicked, this, &Tfprices::btCloseClick);
    // Only textEdited is connected, so clearing the entries in code does not filter again.
    connect(code_, &QLineEdit::textEdited, this, [this] {
        reportErrors([this] { searchEdited(code_, PriceSearch::Code, codeBefore_); }, this);
    });
    connect(words_, &QLineEdit::textEdited, this, [this] {
        reportErrors([this] { searchEdited(words_, PriceSearch::Description, wordsBefore_); },
                     this);
    });
}

void Tfprices::showEvent(QShowEvent* event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void Tfprices::btGetPricesClick()
{
    const RemoteResult call = whileBusy(bar_, [this] { return LoadAccountPrices(dm_); });
    if (!call.ok())
        return; // the grid keeps what it showed; the call told the user why
    // A fresh list starts with empty search entries and no remembered texts.
    prices_ = *call.table;
    prices_.open();
    model_->setTable(&prices_);
    clearSearches();
}

void Tfprices::searchEdited(QLineEdit* box, PriceSearch search, QString& before)
{
    const QString now = box->text();
    // before is updated even when no table is loaded, so the next key is compared with what the
    // entry really held.
    const QString filter = PriceSearchFilter(search, before, now);
    before = now;
    // Without a table there is nothing to filter yet.
    if (!model_->table())
        return;
    prices_.setFilter(filter);
    model_->refresh();
}

void Tfprices::btCleanClick()
{
    // The filter is cleared only when a table is set; the entries are emptied either way.
    if (model_->table()) {
        prices_.clearFilter();
        model_->refresh();
    }
    clearSearches();
}

void Tfprices::clearSearches()
{
    code_->clear();
    words_->clear();
    codeBefore_.clear();
    wordsBefore_.clear();
}

void Tfprices::done(int result)
{
    // QDialog's close, accept and reject all end in done, so FormClose runs however the dialog
    // ends.
    FormClose();
    QDialog::done(result);
}

void Tfprices::FormClose()
{
    // The model lets go of the table before the table is closed, so the grid never reads a closed
    // table.
    model_->setTable(nullptr);
    prices_.clearFilter();
    prices_.close();
    clearSearches();
}
