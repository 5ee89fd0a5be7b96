/*
 * Turns the first line of an order file into one patient. The line is split into fields, and every
 * patient field passes through the IMPORT.INI rules by way of ImportSettings and the session
 * script. The procedure codes are looked up in the session, and only when the checks pass and a
 * code is found is the patient handed to ImportPatient. Each step writes its findings to the
 * session log.
 */
#include "import/CommaOrderImport.h"

#include "entry/PatientRecords.h"
#include "import/ImportSession.h"
#include "import/ImportSettings.h"
#include "import/ImportedPatient.h"
#include "import/OrderFile.h"
#include "import/PatientFieldCheck.h"
#include "platform/core/CommaText.h"
#include "platform/core/TextLines.h"

#include <QDate>
#include <QRegularExpression>
#include <iterator>

CommaOrderLine ReadCommaOrderLine(const QString& line)
{
    CommaOrderLine order;
    QString fields = line;
    // Example: in "a,b,XTRAF|hi" the marker is at 4, so the message is "hi" and the fields are
    // read from "a,b".
    const qsizetype marker = line.indexOf(QStringLiteral("XTRAF|"), 0, Qt::CaseInsensitive);
    if (marker >= 0) {
        order.message = line.mid(marker + 6);
        // qMax keeps a marker at the very start from giving a negative length, which leaves no
        // fields.
        fields = line.left(qMax<qsizetype>(0, marker - 1));
    }
    order.fields = readCommaList(fields);
    for (QString& field : order.fields)
        field.remove(QLatin1Char('"'));
    return order;
}

QString BirthDatePart(const QString& field)
{
    static const QRegularExpression withTime(QStringLiteral(
        "^\\s*(\\d{1,2}/\\d{1,2}/\\d{4})\\s+\\d{1,2}:\\d{2}(:\\d{2})?(\\s*[AaPp][Mm])?\\s*$"));
    const QRegularExpressionMatch m = withTime.match(field);
    // Example: "06/20/1980 10:30 PM" gives "06/20/1980"; "06/20/1980" and "junk" come back as they
    // are.
    return m.hasMatch() ? m.captured(1) : field;
}

bool IsImportDate(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("MM/dd/yyyy")).isValid();
}

namespace {
// Positions of the order line's fields after the seven patient fields
// (0 first name, 1 last name, 2 birth date, 3 age, 4 age unit, 5 sex,
// 6 physician); from kFirstCode on one procedure code each.
enum CommaPosition : int
{
    kName = 0,
    kLastName,
    kBirthDate,
    kAge,
    kAgeUnit,
    kSex,
    kPhysician,
    kInsuranceFlag, // the first of CommaRules::Later
    kLocation,
    kRoom,
    kInOut,
    kExLabId,
    kExIdNumber,
    kFirstParam, // P1 to P9
    // With P1 to P9 at 13 to 21, notes fall at 22 and the first code at 23, so a line needs 24
    // fields, including at least one code position.
    kNotes = kFirstParam + 9,
    kFirstCode,
};
static_assert(kFirstCode + 1 == kCommaOrderFields);
// Together, the two asserts tie the enum to kCommaOrderFields and to the number of Later rules, 16
// rules for positions 7 to 22.
static_assert(kInsuranceFlag + int(std::size(CommaRules::Later)) == kFirstCode);
} // namespace

bool ImportCommaFile(ImportSession& session, const OrderFile& file, bool autoPrint)
{
    const auto log = [&](const QString& line) { session.log(line); };
    log(QStringLiteral("Reading File :") + file.fullName);
    // An empty file is rejected after only the "Reading File" line is logged.
    if (file.bytes.isEmpty())
        return false;

    const QStringList lines = splitLines(file.text.text);
    int further = 0;
    // Only non-blank lines after the first are counted as ignored.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            ++further;
    if (further > 0)
        log(QStringLiteral("Further lines ignored (only the first line is an order): %1")
                .arg(further));
    // A file without lines reads as an empty line, which fails the field count below.
    CommaOrderLine order = ReadCommaOrderLine(lines.value(0));
    QStringList& f = order.fields;
    if (f.size() < kCommaOrderFields) {
        log(QStringLiteral("Invalid File Format"));
        return false;
    }

    ImportSettings settings(session.programFolder());
    const auto rule = [&](const ImportRule& r, const QString& value) {
        // Each rule gets the session script, the CommaRules section and the field's value, and
        // returns the value to use.
        return settings.apply(session.script(), ImportSections::CommaRules, r, value,
                              QByteArrayView(r.key) == QByteArrayView(CommaRules::FullName.key)
                                  ? std::function<void(const QString&)>()
                                  : log); // the full name is only tested
    };
    PatientFieldsRead read{f[kName],
                           f[kLastName],
                           BirthDatePart(f[kBirthDate]),
                           [&f](const QString&) {
                               // The age and its unit are taken from their own fields whatever the
                               // birth date is.
                               return std::pair{f[kAge], f[kAgeUnit]};
                           },
                           f[kSex],
                           f[kPhysician]};
    CheckedPatientFields checked = CheckPatientFields(CommaRules::Patient, read, rule, log);
    bool acceptable = checked.acceptable;
    // a birth date the rule let through must be a date, or the patient would
    // be stored without one (and with age 0)
    if (!checked.birthDate.isEmpty() && !IsImportDate(checked.birthDate)) {
        // The birth date is dropped but the patient is kept when an age is there; without either,
        // the patient is rejected.
        log(QStringLiteral("BDate incorrect ") + f[kBirthDate]);
        checked.birthDate.clear();
        if (checked.age.isEmpty() && acceptable) {
            acceptable = false;
            log(QStringLiteral("ERROR Patient data error. Patient will not be imported"));
        }
    }
    // The 16 fields from the insurance flag to the notes are replaced in place by their rule
    // results, and are read from f below.
    for (int k = kInsuranceFlag; k < kFirstCode; ++k)
        f[k] = rule(CommaRules::Later[k - kInsuranceFlag], f[k]);

    ImportedPatient patient;
    for (qsizetype i = kFirstCode; i < f.size(); ++i) {
        // Empty fields find nothing and are skipped without a log line; codes are kept in file
        // order, as the session found them.
        const QString found = session.findProcedure(f[i]);
        if (found.isEmpty() && !f[i].trimmed().isEmpty())
            log(QStringLiteral("Procedure NOT FOUND:") + f[i]);
        if (!found.isEmpty())
            patient.codes << found;
    }
    if (patient.codes.isEmpty())
        log(QStringLiteral(
            "ERROR NO Procedures attached to record. Patient Will not ne imported."));
    // This check runs even when the patient was already rejected, so the log lists every problem
    // found.
    if (ExportCodesLength(patient.codes) > kExportCodesLength) {
        acceptable = false;
        log(QStringLiteral("ERROR The procedure codes do not fit the order list (%1 characters, "
                           "at most %2). Patient will not be imported")
                .arg(ExportCodesLength(patient.codes))
                .arg(kExportCodesLength));
    }
    // The defaults are written after every rule has run, whether or not the patient is stored.
    settings.writeDefaults(log);
    if (!acceptable || patient.codes.isEmpty())
        return false;

    patient.pname = checked.name;
    patient.plast = checked.lastName;
    patient.bdate = checked.birthDate;
    patient.sex = checked.sex;
    bool whole = false;
    // An age that is not a whole number, such as "12.5" or "", is stored as 0.
    patient.age = checked.age.trimmed().toInt(&whole);
    if (!whole)
        patient.age = 0;
    patient.ageu = checked.ageUnit;
    patient.mc = f[kInsuranceFlag];
    patient.physician = checked.physician;
    patient.location = f[kLocation];
    patient.room = f[kRoom];
    patient.exlabid = f[kExLabId];
    patient.ss = f[kExIdNumber];
    patient.params = BuildParams(f.mid(kFirstParam, 9));
    patient.notes = f[kNotes];
    patient.message = order.message;
    // The log name joins the checked first and last name with a blank.
    ImportPatient(session, patient, checked.name + QLatin1Char(' ') + checked.lastName, autoPrint);
    return true;
}
