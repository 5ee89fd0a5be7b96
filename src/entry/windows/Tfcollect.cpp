#include "entry/windows/Tfcollect.h"

#include "app/Tdm.h"
#include "entry/CollectionTimes.h"
#include "entry/windows/EntryControls.h"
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
    btClose = makeButton(this, "btClose", QStringLiteral("Close"), QRect(770, 40, 92, 34));
    makeLabel(this, "lbDate", QStringLiteral("Date"), QRect(16, 40, 120, 20));
    dt = new QDateEdit(this);
    dt->setObjectName(QStringLiteral("dt"));
    dt->setCalendarPopup(true);
    dt->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dt->setGeometry(16, 62, 140, 28);
    tm = new QTimeEdit(this);
    tm->setObjectName(QStringLiteral("tm"));
    tm->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    tm->setGeometry(164, 62, 130, 28);
    btCorrect =
        makeButton(this, "btCorrect", QStringLiteral("Apply Date/Time"), QRect(304, 60, 150, 32));
    makeLabel(this, "lbInstruction",
              QStringLiteral(
                  "Select Procedures to Set Collection Date/Time, then press [Apply Date/Time]"),
              QRect(16, 100, 840, 22));
    CollList = new QListWidget(this);
    CollList->setObjectName(QStringLiteral("CollList"));
    CollList->setGeometry(16, 126, 844, 420);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    CollList->setFont(mono);

    connect(btCorrect, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btCorrectClick(); }, this); });
    connect(btClose, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btCloseClick(); }, this); });
}

void Tfcollect::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    reportErrors([this] { FormShow(); }, this);
    QDialog::showEvent(event);
}

void Tfcollect::FormShow()
{
    timeList_ = PatientTimeLines(dm_);
    fillList();
    const QDateTime now = dm_.clock().now();
    dt->setDate(now.date());
    tm->setTime(now.time());
}

void Tfcollect::fillList()
{
    items_ = readCommaList(CollectionTimeLines(dm_, timeList_));
    CollList->clear();
    for (const QString& text : items_) {
        auto* item = new QListWidgetItem(text, CollList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tfcollect::btCorrectClick()
{
    const QString stamp = CollectionStamp(QDateTime(dt->date(), tm->time()));
    QList<bool> ticked;
    for (int i = 0; i < CollList->count(); ++i)
        ticked << (CollList->item(i)->checkState() == Qt::Checked);
    timeList_ = ApplyCollectionTimes(items_, ticked, stamp);
    fillList();
}

void Tfcollect::btCloseClick()
{
    StoreCollectionTimes(dm_, timeList_);
    accept();
}
