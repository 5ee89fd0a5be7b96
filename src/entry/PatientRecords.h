#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TDM;

// Rules of the patient list and the operations of the demographics page.

// Installs the rules on the context's patient list: a new record gets its
// ids from NextLabId; before a post PARAMS is built from the parameter grid,
// the names are trimmed and PAYERID follows INSID; when the current patient
// changes, the grid shows its PARAMS and its procedure lines are reopened.
// Call once, before the context opens its datasets.
void InstallPatientRules(TDM& dm);

// Posts the patient list when it is being edited or holds a new record, then
// reopens the procedure lines; nothing otherwise.
void SavePatient(TDM& dm);

// First and last name not blank, an age unit and an age above 0.
bool DemographicsComplete(const TDM& dm);
// Shows the notice for incomplete demographics.
void ShowIncompleteDemographics(TDM& dm);

// The insurance codes of the insurance list, each followed by a comma.
QString InsuranceNames(const QStringList& insuranceList);
// The payer id listed for an insurance code; empty when it is not listed.
QString PayerIdFor(const QStringList& insuranceList, const QString& insuranceCode);

// The parameter grid: nine rows, P1 to P9.
constexpr int ParamRowCount = 9;
QString ParamRowLabel(int row); // row 1..9
// PARAMS text from the nine values: "Pn=value" lines, CR LF after each.
QString BuildParams(const QStringList& values);
// The nine values of a PARAMS text; missing lines are empty.
QStringList ParseParams(const QString& params);
// The value a cell takes for a typed text: rows 1-5 only numbers or blank
// (nothing when refused), rows 6-9 "YES", "NO" or empty.
std::optional<QString> ParamCellValue(int row, const QString& typed);
// A cell typed by the user: the value is taken into the grid and the
// current patient is put into edit mode, so the next save stores it.
// False when the cell refuses the text.
bool SetParamCell(TDM& dm, int row, const QString& typed);
// "Edit Params": puts the current patient into edit mode.
void EditParams(TDM& dm);

// The text typed into the last-name box: characters 128 and above become "_".
QString LastNameFilter(const QString& typed);

// "New Patient": appends a patient (ids allocated), stored by the next save
// once the user typed something. A new patient left blank is never stored.
void NewPatient(TDM& dm);

// The age computed from the birth-date box's text into AGE and AGEU of the
// current patient (which is put into edit mode).
void ApplyBirthDate(TDM& dm, const QString& birthDateText);
