#include "import/CommaOrderImport.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "import/ImportSession.h"
#include "import/ImportSettings.h"
#include "import/ImportedPatient.h"
#include "import/OrderFile.h"
#include "platform/core/CommaText.h"
#include "platform/core/TextLines.h"

CommaOrderLine ReadCommaOrderLine(const QString& line)
{
    CommaOrderLine order;
    QString fields = line;
    const qsizetype marker = line.indexOf(QStringLiteral("XTRAF|"), 0, Qt::CaseInsensitive);
    if (marker >= 0) {
        order.message = line.mid(marker + 6);
        fields = line.left(qMax<qsizetype>(0, marker - 1));
    }
    order.fields = readCommaList(fields);
    for (QString& field : order.fields)
        field.remove(QLatin1Char('"'));
    return order;
}

bool ImportCommaFile(ImportSession& session, const OrderFile& file, bool autoPrint)
{
    TDM& dm = session.dm;
    const auto log = [&](const QString& line) { session.log(line); };
    log(QStringLiteral("Reading File :") + file.fullName);
    if (file.bytes.isEmpty())
        return false;

    const QStringList lines = splitLines(file.text.text);
    int further = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            ++further;
    if (further > 0)
        log(QStringLiteral("Further lines ignored (only the first line is an order): %1")
                .arg(further));
    CommaOrderLine order = ReadCommaOrderLine(lines.value(0));
    QStringList& f = order.fields;
    if (f.size() < kCommaOrderFields) {
        log(QStringLiteral("Invalid File Format"));
        return false;
    }

    ImportSettings settings(dm.ExeDir);
    const auto rule = [&](const ImportRule& r, const QString& value) {
        return settings.apply(dm.script, ImportSections::CommaRules, r, value);
    };
    bool acceptable = true;

    f[0] = rule(CommaRules::Name, f[0]);
    if (f[0].isEmpty())
        log(QStringLiteral("EMPTY Patient Name"));
    f[1] = rule(CommaRules::LastName, f[1]);
    if (f[1].isEmpty())
        log(QStringLiteral("EMPTY Patient Last Name"));
    if (rule(CommaRules::FullName, f[1] + QStringLiteral(", ") + f[0]).isEmpty()) {
        acceptable = false;
        log(QStringLiteral("EMPTY Patient Name - Import Fail"));
    }
    QString asRead = f[2];
    f[2] = rule(CommaRules::BDate, f[2]);
    if (f[2].isEmpty())
        log(QStringLiteral("BDate incorrect ") + asRead);
    asRead = f[3];
    f[3] = rule(CommaRules::Age, f[3]);
    if (f[3].isEmpty())
        log(QStringLiteral("AGE incorrect ") + asRead);
    f[4] = rule(CommaRules::AgeU, f[4]);
    if (f[2].isEmpty() && f[3].isEmpty()) {
        acceptable = false;
        log(QStringLiteral("ERROR Patient data error. Patient will not be imported"));
    }
    asRead = f[5];
    f[5] = rule(CommaRules::Sex, f[5]);
    if (f[5].isEmpty()) {
        acceptable = false;
        log(QStringLiteral("EMPTY Sex Field") + asRead);
    }
    f[6] = rule(CommaRules::Physician, f[6]);
    if (f[6].isEmpty()) {
        acceptable = false;
        log(QStringLiteral("EMPTY Physician field"));
    }
    for (int k = 0; k < 16; ++k)
        f[7 + k] = rule(CommaRules::Later[k], f[7 + k]);

    ImportedPatient patient;
    for (qsizetype i = kCommaOrderFields - 1; i < f.size(); ++i) {
        const QString found = FindProcedureCode(dm, f[i]);
        if (found.isEmpty() && !f[i].trimmed().isEmpty())
            log(QStringLiteral("Procedure NOT FOUND:") + f[i]);
        f[i] = found;
        if (!found.isEmpty())
            patient.codes << found;
    }
    if (patient.codes.isEmpty())
        log(QStringLiteral(
            "ERROR NO Procedures attached to record. Patient Will not ne imported."));
    if (ExportCodesLength(patient.codes) > kExportCodesLength) {
        acceptable = false;
        log(QStringLiteral("ERROR The procedure codes do not fit the order list (%1 characters, "
                           "at most %2). Patient will not be imported")
                .arg(ExportCodesLength(patient.codes))
                .arg(kExportCodesLength));
    }
    settings.writeDefaults(log);
    if (!acceptable || patient.codes.isEmpty())
        return false;

    patient.pname = f[0];
    patient.plast = f[1];
    patient.bdate = f[2];
    patient.sex = f[5];
    bool whole = false;
    patient.age = f[3].trimmed().toInt(&whole);
    if (!whole)
        patient.age = 0;
    patient.ageu = f[4];
    patient.mc = f[7];
    patient.physician = f[6];
    patient.location = f[8];
    patient.room = f[9];
    patient.exlabid = f[11];
    patient.ss = f[12];
    patient.params = BuildParams(f.mid(13, 9));
    patient.notes = f[22];
    patient.message = order.message;
    ImportPatient(session, patient, f[0] + QLatin1Char(' ') + f[1], autoPrint);
    return true;
}
