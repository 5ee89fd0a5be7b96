/*
 * Adds generated procedures to WEB_PROCEDURES until the table holds the asked number, and writes
 * order history for some of them into PATFILEDAILY. Every value comes from the running index n by
 * fixed arithmetic over the name tables below. Two runs on the same starting data therefore give
 * the same rows, apart from the dates, which count back from the current day. All inserts run
 * inside one transaction that is committed only after the loop.
 */
#include "GeneratedCatalogue.h"

#include "platform/db/Database.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QStringList>

namespace {
// What is measured, how, and on what: combined they name the procedures
// of a large catalogue ("Ferritin, Quantitative (Immunoassay)").
const char* const kAnalytes[] = {
    "Ferritin",      "Vitamin B12", "Folate",        "Iron",          "Transferrin",
    "Albumin",       "Bilirubin",   "Creatinine",    "Urea Nitrogen", "Uric Acid",
    "Calcium",       "Magnesium",   "Phosphorus",    "Sodium",        "Potassium",
    "Chloride",      "Lactate",     "Amylase",       "Lipase",        "Troponin I",
    "Prolactin",     "Cortisol",    "Estradiol",     "Progesterone",  "Testosterone",
    "Insulin",       "C-Peptide",   "Thyroglobulin", "Free T4",       "Free T3",
    "Fibrinogen",    "D-Dimer",     "Antithrombin",  "Factor VIII",   "Protein C",
    "Hepatitis B",   "Hepatitis C", "Rubella",       "Toxoplasma",    "Cytomegalovirus",
    "Lead",          "Mercury",     "Digoxin",       "Lithium",       "Valproic Acid",
    "Streptococcus", "Chlamydia",   "Gonorrhea",     "Candida",       "Helicobacter",
};
const char* const kQualifiers[] = {
    "Quantitative", "Qualitative", "Total", "Free", "Serum", "Plasma",
    "Urine, 24 hr", "Random",      "IgG",   "IgM",  "Panel", "Reflex",
};
const char* const kMethods[] = {
    "Immunoassay", "PCR",  "Culture", "Mass Spec", "Colorimetric",
    "ELISA",       "HPLC", "Flow",    "Manual",    "Automated",
};
const char* const kSampleTypes[] = {"R", "A", "F", "U", "S", "-"};
const char* const kTurnarounds[] = {"Same day", "1-2 days", "2-3 days", "3-5 days", "1 week"};

// Element count of a built-in array, known at compile time. It is returned as an int so it mixes
// with the int index arithmetic below without casts.
template <typename T, std::size_t N> constexpr int countOf(const T (&)[N])
{
    return int(N);
}

// Treats n as a mixed-radix number. The lowest digit (base 50) picks the analyte, the next (base
// 12) the qualifier and the next (base 10) the method; what is left counts full rounds of all 6000
// combinations. For n = 51: analyte 1, qualifier 1, method 0, round 0, giving "Vitamin B12,
// Qualitative (Immunoassay)".
QString description(int n)
{
    const int a = n % countOf(kAnalytes);
    const int q = (n / countOf(kAnalytes)) % countOf(kQualifiers);
    const int m = (n / (countOf(kAnalytes) * countOf(kQualifiers))) % countOf(kMethods);
    const int round = n / (countOf(kAnalytes) * countOf(kQualifiers) * countOf(kMethods));
    QString text = QStringLiteral("%1, %2 (%3)")
                       .arg(QLatin1String(kAnalytes[a]), QLatin1String(kQualifiers[q]),
                            QLatin1String(kMethods[m]));
    // Only repeats after the first 6000 get a suffix, and it starts at 2: n = 6000 yields
    // "Ferritin, Quantitative (Immunoassay) 2".
    if (round > 0)
        text += QStringLiteral(" %1").arg(round + 1);
    // The description is cut to at most 50 characters, so a long combination can lose part of its
    // end, the round suffix included.
    return text.left(50);
}
} // namespace

void growCatalogue(Database& db, int procedures)
{
    // Existing rows count towards the target, and only the difference is generated.
    const int present = db.select(QStringLiteral("SELECT COUNT(*) FROM WEB_PROCEDURES"))
                            .rows.value(0)
                            .value(0)
                            .toInt();
    if (procedures <= present)
        return;
    QStringList departments;
    for (const QVariantList& row :
         db.select(QStringLiteral("SELECT DEPTID2 FROM DEPTS ORDER BY DEPTID2")).rows)
        departments << row.value(0).toString();
    QList<int> accounts;
    for (const QVariantList& row :
         db.select(QStringLiteral("SELECT ACCOUNT FROM LABACCOUNTS ORDER BY ACCOUNT")).rows)
        accounts << row.value(0).toInt();
    // With no departments on file every procedure goes to CHEM, so the modulo over departments
    // below never divides by zero.
    if (departments.isEmpty())
        departments << QStringLiteral("CHEM");

    const QDate today = QDate::currentDate();
    Transaction work(db);
    PreparedStatement procedure(
        db, QStringLiteral("INSERT INTO WEB_PROCEDURES (GENERICCODE, DESCRIPTION, NOTES, DEPTID2, "
                           "COUNTER, CPT4, PARAM1, LIST_PRICE, TURNAROUND, MODIFIED) "
                           "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"));
    PreparedStatement order(db, QStringLiteral("INSERT INTO PATFILEDAILY (LABID, ACCOUNT, WDATE, "
                                               "GENERICCODE) VALUES (NULL, ?, ?, ?)"));
    // Worked row for n = 3: code 300004, CPT4 80111, sample type "U", price 44.5, turnaround "3-5
    // days", modified 21 days ago, and no note because 3 is not a multiple of 7.
    for (int n = 0; n < procedures - present; ++n) {
        // six digits, beyond the four-digit codes of the demo catalogue
        const QString code = QString::number(300001 + n);
        procedure.execute(
            {code, description(n),
             n % 7 == 0 ? QVariant(QStringLiteral("Fasting 12 hours")) : QVariant(),
             departments[n % departments.size()], QString::number(80000 + (n * 37) % 9000),
             QString::fromLatin1(kSampleTypes[n % countOf(kSampleTypes)]), 5.5 + (n * 13) % 200,
             QString::fromLatin1(kTurnarounds[n % countOf(kTurnarounds)]),
             today.addDays(-((n * 7) % 700))});
        // one procedure in ten is ordered in the last 90 days, by some of
        // the accounts, a few times each
        if (n % 10 != 0)
            continue;
        // An account takes part when (n/10 + a) is a multiple of 3, and then orders 1 to 4 times.
        // For n = 20 and a = 1: 3 % 3 is 0, so there are 1 + 3 % 4 = 4 orders, dated 21, 50, 79
        // and 18 days back (offsets 21, 50, 79 and 108, each taken modulo 90).
        for (int a = 0; a < accounts.size(); ++a) {
            if ((n / 10 + a) % 3 != 0)
                continue;
            for (int times = 0; times < 1 + (n / 10 + a) % 4; ++times)
                order.execute({accounts[a], today.addDays(-((n + times * 29 + a) % 90)), code});
        }
    }
    // Nothing is committed before this point, so an exception from any insert leaves none of this
    // run's rows committed.
    work.commit();
}
