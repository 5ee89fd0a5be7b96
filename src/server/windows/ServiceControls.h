#pragma once

#include "platform/widgets/NamedButton.h"

#include <QProgressBar>
#include <QRect>
#include <QScopeGuard>
#include <QString>

class QAbstractItemModel;
class QPushButton;
class QTableView;
class QWidget;

// Controls the windows of the laboratory's services share, named as the
// windows' code and tests find them.

// A read-only grid that selects whole rows, one at a time.
QTableView* serviceGrid(QWidget* parent, const char* name, QAbstractItemModel* model,
                        const QRect& geometry);
// Moves a window to the middle of the screen.
void centreOnScreen(QWidget* window);
// A hidden progress bar that only says "busy".
QProgressBar* busyBar(QWidget* parent, const char* name, const QRect& geometry);

// Runs a remote exchange with the bar shown and painted; hides it again,
// also when the exchange throws.
template <typename Work> auto whileBusy(QProgressBar* bar, Work&& work)
{
    bar->show();
    bar->repaint();
    const auto hide = qScopeGuard([bar] { bar->hide(); });
    return work();
}
