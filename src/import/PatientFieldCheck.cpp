/*
 * Runs each patient field through its import rule and logs every field that comes out empty. The
 * caller supplies both the rule runner and the log. `acceptable` is cleared when the combined
 * name, both birth date and age, the sex or the physician is empty.
 */
#include "import/PatientFieldCheck.h"

CheckedPatientFields CheckPatientFields(const PatientFieldRules& rules,
                                        const PatientFieldsRead& read, const ApplyImportRule& apply,
                                        const std::function<void(const QString&)>& log)
{
    CheckedPatientFields f;
    f.name = apply(rules.name, read.name);
    if (f.name.isEmpty())
        log(QStringLiteral("EMPTY Patient Name"));
    f.lastName = apply(rules.lastName, read.lastName);
    if (f.lastName.isEmpty())
        log(QStringLiteral("EMPTY Patient Last Name"));
    // The full-name rule sees "last, first" built from the already ruled parts. With both parts
    // empty it still gets ", ", so only that rule decides whether the result counts as empty.
    if (apply(rules.fullName, f.lastName + QStringLiteral(", ") + f.name).isEmpty()) {
        f.acceptable = false;
        log(QStringLiteral("EMPTY Patient Name - Import Fail"));
    }
    f.birthDate = apply(rules.birthDate, read.birthDate);
    if (f.birthDate.isEmpty())
        log(QStringLiteral("BDate incorrect ") + read.birthDate);
    // The age is derived from the ruled birth date, not the raw one.
    const auto [age, ageUnit] = read.age(f.birthDate);
    f.age = apply(rules.age, age);
    if (f.age.isEmpty())
        log(QStringLiteral("AGE incorrect ") + age);
    f.ageUnit = apply(rules.ageUnit, ageUnit);
    // An empty birth date alone is only logged; the patient is rejected only when the age is empty
    // too.
    if (f.birthDate.isEmpty() && f.age.isEmpty()) {
        f.acceptable = false;
        log(QStringLiteral("ERROR Patient data error. Patient will not be imported"));
    }
    f.sex = apply(rules.sex, read.sex);
    if (f.sex.isEmpty()) {
        f.acceptable = false;
        log(QStringLiteral("EMPTY Sex Field") + read.sex);
    }
    f.physician = apply(rules.physician, read.physician);
    if (f.physician.isEmpty()) {
        f.acceptable = false;
        log(QStringLiteral("EMPTY Physician field"));
    }
    return f;
}
