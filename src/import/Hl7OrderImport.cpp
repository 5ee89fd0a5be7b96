#include "import/Hl7OrderImport.h"

#include "app/Tdm.h"
#include "entry/PatientIds.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "import/ImportSession.h"
#include "import/ImportSettings.h"
#include "import/ImportedPatient.h"
#include "import/OrderFile.h"
#include "platform/core/Clock.h"
#include "platform/core/CommaText.h"

namespace {
// The import record: entries 0 to 22 hold the patient's values, 23 to 50
// the procedure codes.
constexpr int kRecordSize = 51;
constexpr int kFirstCode = 23;
constexpr int kMaxCodes = kRecordSize - kFirstCode;
} // namespace

QString CollectionTimeOf(ImportSession& session, const QString& hl7DateTime)
{
    const QString time =
        session.dm.script.EvaluateTemplate(QStringLiteral("SerialDateDT(\"%s\")"), hl7DateTime);
    // the engine writes midnight as the date alone
    if (time.size() == 10)
        return time + QStringLiteral(" 12:00:00 am");
    return time;
}

bool ImportHl7File(ImportSession& session, const OrderFile& file, bool autoPrint)
{
    TDM& dm = session.dm;
    const THL7& hl7 = dm.Hl7Parser;
    ImportSettings settings(dm.ExeDir);
    const auto rule = [&](const ImportRule& r, const QString& value) {
        return settings.apply(dm.script, ImportSections::Hl7Rules, r, value);
    };
    const auto value = [&](const FieldPath& f) { return hl7.GetValue(settings.path(f)); };
    const auto values = [&](const FieldPath& f, const QString& separator) {
        return hl7.GetValues(settings.path(f), separator);
    };
    const auto log = [&](const QString& line) { session.log(line); };
    const QString blank = QStringLiteral(" ");
    const QString dash = QStringLiteral("-");

    log(QStringLiteral("Reading File :") + file.fullName);
    bool acceptable = true;
    QStringList entry(kRecordSize, dash);

    entry[0] = rule(Hl7Rules::Name, dm.script.EvaluateTemplate(QStringLiteral("CheckName(\"%s\")"),
                                                               values(Hl7Fields::PatName, blank)));
    if (entry[0].isEmpty())
        log(QStringLiteral("EMPTY Patient Name"));
    entry[1] = rule(Hl7Rules::LastName, values(Hl7Fields::PatLastName, blank));
    if (entry[1].isEmpty())
        log(QStringLiteral("EMPTY Patient Last Name"));
    if (rule(Hl7Rules::FullName, entry[1] + QStringLiteral(", ") + entry[0]).isEmpty()) {
        acceptable = false;
        log(QStringLiteral("EMPTY Patient Name - Import Fail"));
    }

    const QString birthDate =
        dm.script.EvaluateTemplate(QStringLiteral("SerialDate(\"%s\")"), value(Hl7Fields::BDate));
    entry[2] = rule(Hl7Rules::BDate, birthDate);
    if (entry[2].isEmpty())
        log(QStringLiteral("BDate incorrect ") + birthDate);
    const Age age = AgeFromBirthDate(entry[2], dm.clock().today());
    entry[3] = rule(Hl7Rules::Age, QString::number(age.value));
    if (entry[3].isEmpty())
        log(QStringLiteral("AGE incorrect ") + QString::number(age.value));
    entry[4] = rule(Hl7Rules::AgeU, age.unit);
    if (entry[2].isEmpty() && entry[3].isEmpty()) {
        acceptable = false;
        log(QStringLiteral("ERROR Patient data error. Patient will not be imported"));
    }

    const QString sex = value(Hl7Fields::Sex);
    entry[5] = rule(Hl7Rules::Sex, sex);
    if (entry[5].isEmpty()) {
        acceptable = false;
        log(QStringLiteral("EMPTY Sex Field") + sex);
    }
    entry[6] = rule(Hl7Rules::Physician, values(Hl7Fields::Physician, blank));
    if (entry[6].isEmpty()) {
        acceptable = false;
        log(QStringLiteral("EMPTY Physician field"));
    }
    entry[7] = rule(Hl7Rules::Mc, QString());

    ImportedPatient patient;
    patient.hl7 = true;
    patient.insid = rule(Hl7Rules::InsId, value(Hl7Fields::InsId));
    patient.memberid = rule(Hl7Rules::MemberId, value(Hl7Fields::MemberId));
    patient.payerid = rule(Hl7Rules::PayerId, value(Hl7Fields::PayerId));
    entry[8] = rule(Hl7Rules::Location, value(Hl7Fields::Location));
    entry[9] = rule(Hl7Rules::Room, values(Hl7Fields::Room, dash));
    entry[10] = rule(Hl7Rules::InOut, value(Hl7Fields::InOut));
    entry[11] = rule(Hl7Rules::ExLabId, values(Hl7Fields::ExLabId, dash));
    entry[12] = rule(Hl7Rules::Phone, values(Hl7Fields::Phone, dash));
    for (int k = 0; k < 9; ++k)
        entry[13 + k] = rule(Hl7Rules::Params[k],
                             hl7.GetObservation(QString::fromLatin1(kObservationNames[k])));
    entry[22] = rule(Hl7Rules::Notes, values(Hl7Fields::Notes, blank));

    // the n-th code goes with the n-th collection time
    const QStringList codes = readCommaList(hl7.GetValueList(settings.path(Hl7Fields::Procedures)));
    const QStringList times = readCommaList(hl7.GetValueList(settings.path(Hl7Fields::CollectDt)));
    QString foundCodes;
    QString xlist;
    for (int i = 0; i < codes.size(); ++i) {
        const QString found = FindProcedureCode(dm, codes[i]);
        if (found.isEmpty())
            log(QStringLiteral("Procedure NOT FOUND:") + codes[i]);
        if (i < kMaxCodes)
            entry[kFirstCode + i] = found;
        foundCodes += found;
        xlist += found + QLatin1Char('=') + CollectionTimeOf(session, times.value(i)) +
                 QLatin1Char('\r');
    }
    if (codes.size() > kMaxCodes) {
        acceptable = false;
        log(QStringLiteral("ERROR More than %1 procedures in one order (%2). Patient will not be "
                           "imported")
                .arg(kMaxCodes)
                .arg(codes.size()));
    }
    if (foundCodes.isEmpty())
        log(QStringLiteral(
            "ERROR NO Procedures attached to record. Patient Will not ne imported."));
    settings.writeDefaults(log);
    if (!acceptable || foundCodes.isEmpty())
        return false;

    patient.pname = entry[0];
    patient.plast = entry[1];
    patient.bdate = entry[2];
    patient.sex = entry[5];
    patient.age = age.value;
    patient.ageu = age.unit;
    patient.mc = entry[7];
    patient.physician = entry[6];
    patient.location = entry[8];
    patient.room = entry[9];
    patient.exlabid = entry[11];
    patient.ss = entry[12];
    patient.params = BuildParams(entry.mid(13, 9));
    patient.notes = entry[22];
    patient.xlist = xlist;
    for (int i = kFirstCode; i < kRecordSize; ++i) {
        if (entry[i].size() > 2)
            patient.codes << entry[i];
        else if (!entry[i].isEmpty() && entry[i] != dash)
            log(QStringLiteral("Procedure code of fewer than 3 characters, not added:") + entry[i]);
    }
    ImportPatient(session, patient, entry[0] + blank + entry[1], autoPrint);
    return true;
}
