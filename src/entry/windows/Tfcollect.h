#pragma once

#include "entry/CollectionTimes.h"

#include <QDialog>
#include <QStringList>

class TDM;
class QDateEdit;
class QListWidget;
class QTimeEdit;

// Collection times of the current patient's procedures: tick procedures,
// pick a date and a time, "Apply Date/Time"; "Close" stores the times. The
// controls carry the object names the tests look up (CollList, dt, tm,
// btCorrect, btClose).
class Tfcollect : public QDialog
{
    Q_OBJECT
public:
    explicit Tfcollect(TDM& dm, QWidget* parent = nullptr);

    // Prepares the list for the current patient (done when shown).
    void FormShow();
    void btCorrectClick();
    void btCloseClick();

    // The time list: one "CODE=time" line per procedure.
    const QStringList& timeList() const { return timeList_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillList();

    TDM& dm_;
    QStringList timeList_;
    QList<CollectionItem> items_; // the shown items, in list order
    QDateEdit* date_;             // dt
    QTimeEdit* time_;             // tm
    QListWidget* procedures_;     // CollList
};
