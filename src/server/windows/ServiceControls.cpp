/*
 * Factories for the service windows: each creates a child widget, gives it its object name and
 * geometry, and returns it owned by the parent. centreOnScreen places a whole window.
 */
#include "server/windows/ServiceControls.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

QTableView* serviceGrid(QWidget* parent, const char* name, QAbstractItemModel* model,
                        const QRect& geometry)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(geometry);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setModel(model);
    return grid;
}

void centreOnScreen(QWidget* window)
{
    // With no primary screen the window keeps its place. Example: an 860x640 window on a 1920x1040
    // area moves to (959,519) minus (429,319), that is (530,200).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QProgressBar* busyBar(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    // A range of 0 to 0 makes the bar an endless busy indicator with no percentage.
    bar->setRange(0, 0);
    bar->hide();
    return bar;
}
