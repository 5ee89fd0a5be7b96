#pragma once

#include "platform/widgets/NamedButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

// The commands of the entry pages' buttons, which the main window carries out.
enum class EntryCommand
{
    Select,    // the selection panel
    PrintAll,  // every specimen label of the patient
    PrintOne,  // the labels of the current line's group
    DeleteOne, // the current procedure line
    DeleteAll, // every procedure line of the patient
    NewPatient,
    SavePatient,
    EditParams,
    CollectionTimes, // the collection-time window
};

// Small helpers for the entry windows: named controls at fixed places, as
// the windows are laid out (makeButton without a handler is in NamedButton.h).
// A named button calling `clicked` when it is pressed.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry, const std::function<void()>& clicked);
// A button of an entry page whose command goes out through the page's
// commandClicked signal.
template <typename Page>
QPushButton* makeCommandButton(Page* page, QWidget* parent, const char* name,
                               const QString& caption, const QRect& geometry, EntryCommand command)
{
    return makeButton(parent, name, caption, geometry,
                      [page, command] { Q_EMIT page->commandClicked(command); });
}
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry);
// A page or panel title: bold white text on the program's blue.
QLabel* makeTitle(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
// A button whose operation is not part of this program yet: placed with its
// caption, disabled, so it never pretends to work.
QPushButton* makePendingButton(QWidget* parent, const char* name, const QString& caption,
                               const QRect& geometry);
