#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDM;

// The catalogue and the procedure lines of the current patient.

// The catalogue's orders, by tab: 0 by description, 1 by frequency, 2 by code.
QString CatalogueStatement(int tab);
// Reopens the catalogue in the order of a tab.
void SortCatalogue(TDM& dm, int tab);
// Moves the catalogue to its first row whose description (on the tab "by
// Code": whose code) begins with the text, case-sensitive. False, and no
// move, when no row does.
bool SearchCatalogue(TDM& dm, int tab, const QString& text);

// Adds a procedure line for the current patient when the demographics are
// complete (else shows the notice and adds nothing). A patient still being
// typed is stored first, so no line can belong to a patient that is not
// stored. False when nothing was added.
bool AddProcedure(TDM& dm, const QString& code);
// "ALL" removes every line of the current patient; any other mode the
// current line (nothing when there is none). No confirmation.
void DeleteProcedures(TDM& dm, const QString& mode);
// Procedures ordered lately (usage counter above 0).
int CountUsedProcedures(const TDM& dm);
// The code as stored in the catalogue, or empty when it is not there.
QString FindProcedureCode(const TDM& dm, const QString& code);

// One item of the selection panel: the procedure's code and the text shown,
// "CODE-Description". The code travels with the item, so a code that holds
// "-" (ABC-1) is added whole.
struct SelectionItem
{
    QString code;
    QString text;
};
// The selection panel's items, of the procedures with a usage counter above
// 0: by description or most frequent first.
QList<SelectionItem> SelectionItems(const TDM& dm, bool byDescription);
// Adds the ticked items' codes to the current patient (demographics not
// tested again), then reopens the lines; when the patient had no lines
// before, printLabels runs once. An error of an addition is thrown after
// the lines were reopened and the labels considered.
void AddSelectedProcedures(TDM& dm, const QStringList& tickedCodes,
                           const std::function<void()>& printLabels);
// Lines the current patient has in PATFILEDAILY.
int PatientLineCount(const TDM& dm);
