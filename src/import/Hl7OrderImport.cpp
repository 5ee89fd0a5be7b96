/*
 * Turns one parsed HL7 order message into one imported patient. ImportHl7File reads each mapped
 * field through the configured paths, passes it through its validation rule in the session's
 * script, and has CheckPatientFields test the patient fields as a group. It then looks up every
 * ordered procedure code and pairs it with its collection time, which CollectionTimeOf formats.
 * Missing setting defaults are written back before the decision. The patient goes to ImportPatient
 * only when every test passed and at least one procedure was found.
 */
#include "import/Hl7OrderImport.h"

#include "app/hl7/Thl7.h"
#include "app/validation/ValidationLibrary.h"
#include "entry/PatientIds.h"
#include "entry/PatientRecords.h"
#include "import/ImportSession.h"
#include "import/ImportSettings.h"
#include "import/ImportedPatient.h"
#include "import/OrderFile.h"
#include "import/PatientFieldCheck.h"
#include "platform/core/CommaText.h"

namespace {
// A message orders at most this many procedures.
constexpr int kMaxCodes = 28;
} // namespace

QString CollectionTimeOf(ImportSession& session, const QString& hl7DateTime)
{
    const QString time =
        session.script().EvaluateTemplate(QStringLiteral("SerialDateDT(\"%s\")"), hl7DateTime);
    // the engine writes midnight as the date alone
    if (time.size() == 10)
        return time + QStringLiteral(" 12:00:00 am");
    // An empty result and a full date-time come back unchanged; only a result of exactly ten
    // characters gets the time appended.
    return time;
}

bool ImportHl7File(ImportSession& session, const OrderFile& file, const THL7& hl7, bool autoPrint)
{
    ValidationLibrary& script = session.script();
    // Settings are read afresh for each file. writeDefaults below writes back the keys that were
    // missing, whether or not the patient is stored.
    ImportSettings settings(session.programFolder());
    const auto log = [&](const QString& line) { session.log(line); };
    // Every rule call tests and converts through the script. The full-name rule gets an empty
    // callback instead of log, so its problems are never logged.
    const auto rule = [&](const ImportRule& r, const QString& value) {
        return settings.apply(script, ImportSections::Hl7Rules, r, value,
                              QByteArrayView(r.key) == QByteArrayView(Hl7Rules::FullName.key)
                                  ? std::function<void(const QString&)>()
                                  : log); // the full name is only tested
    };
    // value reads one configured path. values passes a separator for paths that list several
    // fields, such as the default "PID.5.2,PID.5.3" of the first name.
    const auto value = [&](const FieldPath& f) { return hl7.GetValue(settings.path(f)); };
    const auto values = [&](const FieldPath& f, const QString& separator) {
        return hl7.GetValues(settings.path(f), separator);
    };
    const QString blank = QStringLiteral(" ");
    const QString dash = QStringLiteral("-");

    log(QStringLiteral("Reading File :") + file.fullName);

    PatientFieldsRead read;
    read.name = script.EvaluateTemplate(QStringLiteral("CheckName(\"%s\")"),
                                        values(Hl7Fields::PatName, blank));
    read.lastName = values(Hl7Fields::PatLastName, blank);
    read.birthDate =
        script.EvaluateTemplate(QStringLiteral("SerialDate(\"%s\")"), value(Hl7Fields::BDate));
    // the age is computed from the birth date; it is stored as computed
    Age age;
    // Called from CheckPatientFields with the birth date. It keeps the computed Age in the outer
    // variable, and patient.age and ageu are set from that variable later, not from checked.
    read.age = [&](const QString& birthDate) {
        age = AgeFromBirthDate(birthDate, session.today());
        return std::pair{QString::number(age.value), age.unit};
    };
    read.sex = value(Hl7Fields::Sex);
    read.physician = values(Hl7Fields::Physician, blank);
    const CheckedPatientFields checked = CheckPatientFields(Hl7Rules::Patient, read, rule, log);
    // Kept separate from checked so that the procedure count below can still clear it.
    bool acceptable = checked.acceptable;

    ImportedPatient patient;
    patient.hl7 = true;
    // Mc has no mapped field, so its stored value depends only on the configured rule applied to
    // an empty string.
    patient.mc = rule(Hl7Rules::Mc, QString());
    patient.insid = rule(Hl7Rules::InsId, value(Hl7Fields::InsId));
    patient.memberid = rule(Hl7Rules::MemberId, value(Hl7Fields::MemberId));
    patient.payerid = rule(Hl7Rules::PayerId, value(Hl7Fields::PayerId));
    patient.location = rule(Hl7Rules::Location, value(Hl7Fields::Location));
    patient.room = rule(Hl7Rules::Room, values(Hl7Fields::Room, dash));
    rule(Hl7Rules::InOut, value(Hl7Fields::InOut)); // tested, not stored
    patient.exlabid = rule(Hl7Rules::ExLabId, values(Hl7Fields::ExLabId, dash));
    patient.ss = rule(Hl7Rules::Phone, values(Hl7Fields::Phone, dash));
    QStringList params;
    // The nine parameters are read as observations by the names in kObservationNames, each tested
    // by the Params rule at the same index. BuildParams combines them after the decision.
    for (int k = 0; k < 9; ++k)
        params << rule(Hl7Rules::Params[k],
                       hl7.GetObservation(QString::fromLatin1(kObservationNames[k])));
    patient.notes = rule(Hl7Rules::Notes, values(Hl7Fields::Notes, blank));

    // the n-th code goes with the n-th collection time
    const QStringList codes = readCommaList(hl7.GetValueList(settings.path(Hl7Fields::Procedures)));
    // times.value(i) yields an empty string when the message has fewer times than codes.
    const QStringList times = readCommaList(hl7.GetValueList(settings.path(Hl7Fields::CollectDt)));
    QStringList found; // the codes that fit the order (at most kMaxCodes)
    QString foundCodes;
    QString xlist;
    // Every code is looked up, even past kMaxCodes, so each unknown one is logged. An unknown code
    // comes back empty, adds nothing to foundCodes and is skipped silently when codes are added
    // below.
    for (int i = 0; i < codes.size(); ++i) {
        const QString code = session.findProcedure(codes[i]);
        if (code.isEmpty())
            log(QStringLiteral("Procedure NOT FOUND:") + codes[i]);
        if (i < kMaxCodes)
            found << code;
        foundCodes += code;
        // Each code adds one "code=time" line ended by a carriage return, including codes beyond
        // kMaxCodes.
        xlist +=
            code + QLatin1Char('=') + CollectionTimeOf(session, times.value(i)) + QLatin1Char('\r');
    }
    // With 29 codes, all 29 were still looked up and logged, but the whole message is refused.
    if (codes.size() > kMaxCodes) {
        acceptable = false;
        log(QStringLiteral("ERROR More than %1 procedures in one order (%2). Patient will not be "
                           "imported")
                .arg(kMaxCodes)
                .arg(codes.size()));
    }
    // foundCodes is empty only when every lookup returned empty, including when the message has no
    // codes at all.
    if (foundCodes.isEmpty())
        log(QStringLiteral(
            "ERROR NO Procedures attached to record. Patient Will not ne imported."));
    settings.writeDefaults(log);
    if (!acceptable || foundCodes.isEmpty())
        return false;

    patient.pname = checked.name;
    patient.plast = checked.lastName;
    patient.bdate = checked.birthDate;
    patient.sex = checked.sex;
    patient.age = age.value;
    patient.ageu = age.unit;
    patient.physician = checked.physician;
    patient.params = BuildParams(params);
    patient.xlist = xlist;
    // Only codes of three or more characters are stored. Shorter non-empty ones other than "-" are
    // logged and dropped; empty ones were already logged as not found.
    for (const QString& code : found) {
        if (code.size() > 2)
            patient.codes << code;
        else if (!code.isEmpty() && code != dash)
            log(QStringLiteral("Procedure code of fewer than 3 characters, not added:") + code);
    }
    // The display name is the checked first and last name joined by a blank.
    ImportPatient(session, patient, checked.name + blank + checked.lastName, autoPrint);
    return true;
}
