#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDM;

// The catalogue and the procedure lines of the current patient.

// The catalogue's statement; its rows are ordered by the dataset (a sort
// by the server carries the long notes of every procedure).
QString CatalogueStatement();
// The catalogue's orders, by tab: 0 by description, 1 by frequency, 2 by code.
struct CatalogueOrder
{
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
};
CatalogueOrder CatalogueOrderOf(int tab);
// Reopens the catalogue in the order of a tab.
void SortCatalogue(TDM& dm, int tab);
// Moves the catalogue to its first row whose description (on the tab "by
// Code": whose code) begins with the text, case-sensitive. On the other tabs
// a code typed whole, or the beginning of a code no description starts
// with, finds that code too. False, and no move, when no row matches.
bool SearchCatalogue(TDM& dm, int tab, const QString& text);

// What an addition of a procedure did.
enum class AddOutcome
{
    Added,
    AlreadyOrdered, // the patient has a line of that code: nothing added
    Incomplete,     // the demographics are incomplete (the notice was shown)
    NoProcedure,    // no code to add
    AlreadySent,    // another workstation sent the patient: nothing added (the notice was shown)
};
// Adds a procedure line for the current patient when the demographics are
// complete (else shows the notice and adds nothing) and the patient has no
// line of that code yet: a second line would be sent and labelled twice. A
// patient still being typed is stored first, so no line can belong to a
// patient that is not stored. A patient another workstation's send took off
// the shared list: when it was sent, the addition is refused with a notice
// naming its order; otherwise it is stored again as a new patient
// (RemovedPatients.h), which gets the line.
AddOutcome AddProcedure(TDM& dm, const QString& code);
// True when the current patient has a line of the code.
bool IsOrdered(const TDM& dm, const QString& code);
// The line that tells the user what an addition did, for example
// "Added CBC – COMPLETE BLOOD COUNT"; empty when there is nothing to say.
QString AddedNotice(AddOutcome outcome, const QString& code, const QString& description);
// "ALL" removes every line of the current patient; any other mode the
// current line (nothing when there is none). No confirmation.
void DeleteProcedures(TDM& dm, const QString& mode);
// Procedures ordered lately (usage counter above 0).
int CountUsedProcedures(const TDM& dm);
// The code as stored in the catalogue, or empty when it is not there.
QString FindProcedureCode(const TDM& dm, const QString& code);
// The query FindProcedureCode asks with, the code its one value.
QString ProcedureCodeQuery();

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
// What the selection panel's addition did.
struct SelectedAdded
{
    QStringList alreadyOrdered; // codes the patient had: left out
    QString sentWithOrder;      // the patient was sent with this order: nothing added
};
// Adds the ticked items' codes to the current patient (demographics not
// tested again; codes the patient already has are left out), then reopens
// the lines; when the patient had no lines before, printLabels runs once.
// A patient another workstation sent gets nothing (the notice names the
// order); one it only took off the list is stored again first. An error of
// an addition is thrown after the lines were reopened and the labels
// considered.
SelectedAdded AddSelectedProcedures(TDM& dm, const QStringList& tickedCodes,
                                    const std::function<void()>& printLabels);
// The notice of a patient already sent: nothing added.
void ShowPatientAlreadySent(TDM& dm, const QString& orderId);
// Lines the current patient has in PATFILEDAILY.
int PatientLineCount(const TDM& dm);
