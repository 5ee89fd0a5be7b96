/*
 * Carries out the demographics page's operations on the patient list tbPats and the parameter list
 * dm.patients.paramValues. A save posts the record; when an updated patient is no longer in
 * PATFILE, it goes to StoreAgainAsNewPatient. A typed parameter cell is normalised by
 * ParamCellValue before SetParamCell writes it and puts the patient into edit mode. The age
 * derived from the birth date goes into AGE and AGEU.
 */
#include "entry/PatientRecords.h"

#include "app/Tdm.h"
#include "entry/PatientIds.h"
#include "entry/RemovedPatients.h"
#include "platform/core/Clock.h"

namespace {
QString field(const char* name)
{
    return QString::fromLatin1(name);
}
} // namespace

void SavePatient(TDM& dm)
{
    if (!dm.tbPats.isEditing())
        return;
    // Read before post(): only State::Edit marks a row that already existed on the server, while
    // an inserted record has no stored row that could have vanished.
    const bool wasStored = dm.tbPats.state() == Dataset::State::Edit;
    dm.tbPats.post();
    // An update that found no row: another workstation's send took the
    // patient off the shared list. What was typed is stored anew.
    if (wasStored)
        if (const PatientOnList on = CurrentPatientOnList(dm); !on.stored) {
            // StoreAgainAsNewPatient reopens the procedure lines itself, hence the early return.
            StoreAgainAsNewPatient(dm, on);
            return;
        }
    dm.RefreshPatientProcedures();
}

bool DemographicsComplete(const TDM& dm)
{
    const Dataset& p = dm.tbPats;
    if (!p.isOpen() || p.currentRow() < 0)
        return false;
    return !p.text(field("PNAME")).trimmed().isEmpty() &&
           !p.text(field("PLAST")).trimmed().isEmpty() && !p.text(field("AGEU")).isEmpty() &&
           p.value(field("AGE")).toLongLong() > 0;
}

void ShowIncompleteDemographics(TDM& dm)
{
    dm.ShowNotice(QStringLiteral("Incomplete Demographics Information"),
                  QStringLiteral("Check Name, Birth Date or Age"));
}

QString ParamRowLabel(int row)
{
    static const char* const labels[] = {
        "Height (Inches)",    "Weight (lbs)",    "Urine Vol (ml)",
        "Creatinine (Serum)", "Pregnancy Weeks", "Diabetic",
        "Previous Abortions", "Previous Labors", "Multiple Pregnancy"};
    // Rows are 1-based, so row 1 takes labels[0]; a row outside 1..ParamRowCount gives an empty
    // label.
    if (row < 1 || row > ParamRowCount)
        return {};
    return QString::fromLatin1(labels[row - 1]);
}

std::optional<QString> ParamCellValue(int row, const QString& typed)
{
    if (row >= 1 && row <= 5)
        return IsNumberOrBlank(typed) ? std::optional<QString>(typed) : std::nullopt;
    // Rows 6-9, and any row outside 1-5, land here: "y" gives YES and " no" gives NO. "x" or a
    // blank gives an empty value, which is accepted and clears the cell.
    const QString t = typed.toUpper().trimmed();
    if (t.startsWith(QLatin1Char('Y')))
        return QStringLiteral("YES");
    if (t.startsWith(QLatin1Char('N')))
        return QStringLiteral("NO");
    return QString();
}

bool SetParamCell(TDM& dm, int row, const QString& typed)
{
    const std::optional<QString> value = ParamCellValue(row, typed);
    if (!value || row < 1 || row > ParamRowCount)
        return false;
    // Pads the list so that index row - 1 exists; values that were not there before stay empty.
    while (dm.patients.paramValues.size() < ParamRowCount)
        dm.patients.paramValues << QString();
    // Only a changed value puts the patient into edit mode; retyping the same value leaves the
    // state alone.
    if (dm.patients.paramValues[row - 1] != *value) {
        EditParams(dm);
        dm.patients.paramValues[row - 1] = *value;
    }
    return true;
}

void EditParams(TDM& dm)
{
    if (dm.tbPats.isOpen() && !dm.tbPats.isEditing() && dm.tbPats.currentRow() >= 0)
        dm.tbPats.edit();
}

QString LastNameFilter(const QString& typed)
{
    QString out = typed;
    // Each character at 128 or above becomes "_", so "Müller" gives "M_ller".
    for (QChar& c : out)
        if (c.unicode() >= 128)
            c = QLatin1Char('_');
    return out;
}

void NewPatient(TDM& dm)
{
    // a new patient left blank before is dropped by the list, not stored
    dm.tbPats.append();
}

void ApplyBirthDate(TDM& dm, const QString& birthDateText)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return;
    const Age age = AgeFromBirthDate(birthDateText, dm.clock().today());
    dm.tbPats.edit();
    dm.tbPats.setValue(field("AGE"), age.value);
    dm.tbPats.setValue(field("AGEU"), age.unit);
}
