#pragma once

#include "platform/widgets/FormControls.h"

#include <QKeySequence>
#include <QPushButton>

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

// A button of an entry page whose command goes out through the page's
// commandClicked signal.
template <typename Page>
QPushButton* makeCommandButton(Page* page, QWidget* parent, const char* name,
                               const QString& caption, const QRect& geometry, EntryCommand command)
{
    return makeButton(parent, name, caption, geometry,
                      [page, command] { Q_EMIT page->commandClicked(command); });
}

// Gives a button its keyboard shortcut and names the keys in its tooltip.
inline QPushButton* withShortcut(QPushButton* button, const QKeySequence& keys)
{
    button->setShortcut(keys);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->text().trimmed(),
                                                     keys.toString(QKeySequence::NativeText)));
    return button;
}
