#include "entry/PatientRecords.h"

#include "app/Tdm.h"
#include "entry/PatientIds.h"
#include "platform/core/Clock.h"
#include "platform/core/TextLines.h"

namespace {
QString field(const char* name)
{
    return QString::fromLatin1(name);
}
} // namespace

void InstallPatientRules(TDM& dm)
{
    dm.ParamValues = ParseParams(QString());
    Dataset& pats = dm.tbPats;
    pats.setNewRecordHook([&dm](Dataset& ds) {
        const LabIdRecord ids = NextLabId(dm);
        ds.setValue(field("LABID"), ids.LABID);
        ds.setValue(field("PAT_IDX"), ids.PAT_IDX);
        ds.setValue(field("RLABID"), ids.RLABID);
    });
    pats.setBeforePostHook([&dm](Dataset& ds) {
        ds.setValue(field("PARAMS"), BuildParams(dm.ParamValues));
        for (const char* name : {"PNAME", "PLAST"})
            if (!ds.isNull(field(name)))
                ds.setValue(field(name), ds.text(field(name)).trimmed());
        ds.setValue(field("PAYERID"), PayerIdFor(dm.InsuranceList, ds.text(field("INSID"))));
    });
    pats.setBlankRecordTest([&dm](const Dataset& ds) {
        for (const char* name : {"PNAME", "PLAST", "BDATE", "SEX", "AGE", "AGEU", "MEDINSURANCE",
                                 "PHYSICIAN", "EXLABID", "LOCATION", "ROOM", "SS", "NOTES", "XLIST",
                                 "INSID", "MEMBERID", "PAYERID"})
            if (ds.hasField(field(name)) && !ds.text(field(name)).trimmed().isEmpty())
                return false;
        for (const QString& value : dm.ParamValues)
            if (!value.isEmpty())
                return false;
        return true;
    });
    pats.setDataChangeHook([&dm](const QString& changed) {
        // A field typed in another box keeps the grid's unsaved cells; a new
        // current patient (or a stored one) shows its own parameters.
        if (changed.isEmpty() || changed == field("PARAMS"))
            dm.ParamValues = ParseParams(dm.tbPats.isOpen() && dm.tbPats.currentRow() >= 0
                                             ? dm.tbPats.text(field("PARAMS"))
                                             : QString());
        if (changed.isEmpty())
            dm.RefreshPatientProcedures();
    });
}

void SavePatient(TDM& dm)
{
    if (!dm.tbPats.isEditing())
        return;
    dm.tbPats.post();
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

QString InsuranceNames(const QStringList& insuranceList)
{
    QString out;
    for (const QString& line : insuranceList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            out += line.left(eq) + QLatin1Char(',');
    }
    return out;
}

QString PayerIdFor(const QStringList& insuranceList, const QString& insuranceCode)
{
    if (insuranceCode.isEmpty())
        return {};
    for (const QString& line : insuranceList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(insuranceCode, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

QString ParamRowLabel(int row)
{
    static const char* const labels[] = {
        "Height (Inches)",    "Weight (lbs)",    "Urine Vol (ml)",
        "Creatinine (Serum)", "Pregnancy Weeks", "Diabetic",
        "Previous Abortions", "Previous Labors", "Multiple Pregnancy"};
    if (row < 1 || row > ParamRowCount)
        return {};
    return QString::fromLatin1(labels[row - 1]);
}

QString BuildParams(const QStringList& values)
{
    QStringList lines;
    for (int row = 1; row <= ParamRowCount; ++row)
        lines << QStringLiteral("P%1=%2").arg(row).arg(values.value(row - 1));
    return joinCrLf(lines);
}

QStringList ParseParams(const QString& params)
{
    QStringList values;
    for (int i = 0; i < ParamRowCount; ++i)
        values << QString();
    for (const QString& line : splitLines(params)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 2 || !line.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int row = line.mid(1, eq - 1).toInt(&ok);
        // the first line of a row counts, as a name/value list reads it
        if (ok && row >= 1 && row <= ParamRowCount && values[row - 1].isEmpty())
            values[row - 1] = line.mid(eq + 1);
    }
    return values;
}

std::optional<QString> ParamCellValue(int row, const QString& typed)
{
    if (row >= 1 && row <= 5)
        return IsNumberOrBlank(typed) ? std::optional<QString>(typed) : std::nullopt;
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
    while (dm.ParamValues.size() < ParamRowCount)
        dm.ParamValues << QString();
    if (dm.ParamValues[row - 1] != *value) {
        EditParams(dm);
        dm.ParamValues[row - 1] = *value;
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
