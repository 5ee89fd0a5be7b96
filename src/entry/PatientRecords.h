#pragma once

#include "app/InsuranceCodes.h"
#include "app/PatientParams.h"

#include <QString>
#include <QStringList>
#include <optional>

class TDM;

// The operations of the demographics page (the patient list installs its
// own rules: app/PatientList.h).

// Posts the patient list when it is being edited or holds a new record, then
// reopens the procedure lines; nothing otherwise. A stored patient that
// another workstation's send took off the list meanwhile is stored again
// as a new patient with new ids, and the user is told (RemovedPatients.h).
void SavePatient(TDM& dm);

// First and last name not blank, an age unit and an age above 0.
bool DemographicsComplete(const TDM& dm);
// Shows the notice for incomplete demographics.
void ShowIncompleteDemographics(TDM& dm);

// The parameter grid: nine rows, P1 to P9 (PARAMS text in app/PatientParams.h).
QString ParamRowLabel(int row); // row 1..9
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
