/*
 * Runs a modal, frameless dialog for setting collection date and time on a patient's procedures.
 * Each showing loads the patient's time lines, builds a checkable list from them and sets the date
 * and time to the context clock's current moment. Apply stamps the ticked rows with the chosen
 * moment in a local copy and rebuilds the list. Only the Close button writes that copy back to the
 * context before accepting.
 */
#include "entry/windows/Tfcollect.h"

#include "app/Tdm.h"
#include "entry/CollectionTimes.h"
#include "entry/windows/EntryControls.h"
#include "entry/windows/WholeTimeEdit.h"
#include "platform/core/Clock.h"
#include "platform/widgets/ErrorBox.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimeEdit>

Tfcollect::Tfcollect(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("Tfcollect"));
    setWindowTitle(QStringLiteral("fCollect"));
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(876, 562);
    setStyleSheet(QStringLiteral("#Tfcollect { border: 2px solid #1f4e8c; background: #f5f7fa; }"));

    makeTitle(this, "lbTitle", QStringLiteral("Set Collection Date/Time"), QRect(0, 0, 876, 30));
    makeButton(this, "btClose", QStringLiteral("Close"), QRect(770, 40, 92, 34),
               [this] { reportErrors([this] { btCloseClick(); }, this); });
    makeLabel(this, "lbDate", QStringLiteral("Date"), QRect(16, 40, 120, 20));
    date_ = new QDateEdit(this);
    date_->setObjectName(QStringLiteral("dt"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    date_->setGeometry(16, 62, 140, 28);
    time_ = new WholeTimeEdit(this);
    time_->setObjectName(QStringLiteral("tm"));
    time_->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    time_->setGeometry(164, 62, 130, 28);
    makeButton(this, "btCorrect", QStringLiteral("Apply Date/Time"), QRect(304, 60, 150, 32),
               [this] { reportErrors([this] { btCorrectClick(); }, this); });
    makeLabel(this, "lbInstruction",
              QStringLiteral(
                  "Select Procedures to Set Collection Date/Time, then press [Apply Date/Time]"),
              QRect(16, 100, 840, 22));
    procedures_ = new QListWidget(this);
    procedures_->setObjectName(QStringLiteral("CollList"));
    procedures_->setGeometry(16, 126, 844, 420);
    // A fixed-width font keeps the columns of each item's text lined up.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    procedures_->setFont(mono);
}

void Tfcollect::showEvent(QShowEvent* event)
{
    // The dialog is centred on the primary screen's free area on every showing, and skipped when
    // there is no screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    reportErrors([this] { FormShow(); }, this);
    QDialog::showEvent(event);
}

void Tfcollect::FormShow()
{
    // The time lines are reloaded on each showing, so applied changes that were not stored by
    // Close are dropped.
    timeList_ = PatientTimeLines(dm_);
    fillList();
    const QDateTime now = dm_.clock().now();
    date_->setDate(now.date());
    time_->setTime(now.time());
}

void Tfcollect::fillList()
{
    items_ = CollectionTimeItems(dm_, timeList_);
    procedures_->clear();
    // The rows are built in the order of items_, so row i always matches items_[i] when Apply
    // reads the ticks.
    for (const CollectionItem& shown : items_) {
        auto* item = new QListWidgetItem(shown.text(), procedures_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tfcollect::btCorrectClick()
{
    // The date and time boxes are joined into one moment, which CollectionStamp turns into text.
    const QString stamp = CollectionStamp(QDateTime(date_->date(), time_->time()));
    QList<bool> ticked;
    // There is one flag for each row, in row order, to line up with items_.
    for (int i = 0; i < procedures_->count(); ++i)
        ticked << (procedures_->item(i)->checkState() == Qt::Checked);
    timeList_ = ApplyCollectionTimes(items_, ticked, stamp);
    // Rebuilding the list shows the new stamps and clears every tick.
    fillList();
}

void Tfcollect::btCloseClick()
{
    // The list is stored only here; closing the dialog another way does not store it.
    StoreCollectionTimes(dm_, timeList_);
    accept();
}
