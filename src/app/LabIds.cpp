/*
 * Turns the next database index into a new patient's ids and a base-36 specimen id this
 * workstation has not handed out today. LabIdDigits builds the decimal digits, ConvertBase
 * rewrites them in base 36, and LabIdsFromNextIdx picks free index digits and records them in
 * SpecimenIdJournal; AllocateLabId adds running the query and storing LAST.LABID.
 */
#include "app/LabIds.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/SpecimenIdJournal.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

namespace {
const QString& alphabet()
{
    static const QString a =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstvwxyz");
    return a;
}
} // namespace

QString ConvertBase(const QString& digits, int fromBase, int toBase, int minLength)
{
    // A target base beyond the alphabet's 61 characters has no digits to be written in.
    if (fromBase < 2 || toBase < 2 || toBase > alphabet().size())
        return {};
    qint64 sum = 0;
    qint64 place = 1;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const qsizetype v = alphabet().indexOf(digits[i]);
        if (v < 0)
            return {};
        qint64 term = 0;
        if (__builtin_mul_overflow(qint64(v), place, &term) ||
            __builtin_add_overflow(sum, term, &sum))
            return {};
        // the next place may only overflow when a further digit needs it
        if (i > 0 && __builtin_mul_overflow(place, qint64(fromBase), &place))
            return {};
    }
    QString out;
    // Example: "255" from base 10 to base 16 with minimum 4 sums to 255, gives "FF" from the
    // remainders 15 and 15, and is padded to "00FF".
    if (sum == 0)
        out = QStringLiteral("0");
    while (sum > 0) {
        out.prepend(alphabet()[sum % toBase]);
        sum /= toBase;
    }
    while (out.size() < minLength)
        out.prepend(QLatin1Char('0'));
    return out;
}

QString LabIdDigits(const QString& workstationNo, const QDate& today, qint64 idx)
{
    bool ok = false;
    qint64 workstation = workstationNo.trimmed().toLongLong(&ok);
    // A number that does not parse, or is negative, counts as workstation 0.
    if (!ok || workstation < 0)
        workstation = 0;
    const qint64 days = QDate(2016, 10, 24).daysTo(today);
    // The index part is brought into 0..9999 even for a negative idx: -3 gives 9997. Example:
    // workstation "3", day count 15 and idx 123456 give "3", "0015" and "3456", that is
    // "300153456".
    return QString::number(workstation) + QStringLiteral("%1").arg(days, 4, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(((idx % 10000) + 10000) % 10000, 4, 10, QLatin1Char('0'));
}

QString NextIdxQuery()
{
    return QStringLiteral("SELECT * FROM GET_NEXT_IDX");
}

LabIdRecord LabIdsFromNextIdx(const ResultRows& r, const QString& workstationNo, const QDate& today,
                              const QString& programFolder)
{
    if (r.isEmpty() || r.value(0, QStringLiteral("IDX")).isNull())
        throw KestrovaError(QStringLiteral("GET_NEXT_IDX returned no index."));
    const qint64 idx = r.value(0, QStringLiteral("IDX")).toLongLong();
    LabIdRecord rec;
    rec.LABID = int(idx);
    rec.PAT_IDX = int(idx);
    // The index digits of the id: the index modulo 10,000, or the next one
    // after it that this workstation has not handed out today.
    const QString prefix = LabIdDigits(workstationNo, today, 0).chopped(4);
    SpecimenIdJournal journal(programFolder);
    const QSet<int> used = journal.usedSlots(prefix);
    int slot = -1;
    // Walks forward from idx modulo 10000 and wraps round: with idx 20005 and slots 5 and 6 used,
    // the slot is 7.
    for (int step = 0; step < 10000 && slot < 0; ++step) {
        const int candidate = int((idx + step) % 10000);
        if (!used.contains(candidate))
            slot = candidate;
    }
    if (slot < 0)
        throw KestrovaError(QStringLiteral("All 10,000 specimen ids of today are used on this "
                                           "workstation: no new patient can be given an id."));
    const QString digits = LabIdDigits(workstationNo, today, slot);
    rec.RLABID = ConvertBase(digits, 10, 36, 8);
    // A patient must never get a wrong or empty specimen id.
    if (rec.RLABID.isEmpty() || rec.RLABID.size() > 15)
        throw KestrovaError(
            QStringLiteral("No specimen id can be made from the digits %1.").arg(digits));
    journal.record(today, prefix, slot);
    return rec;
}

LabIdRecord AllocateLabId(Database& db, ConfigStore& config, const QString& workstationNo,
                          const QDate& today, const QString& programFolder)
{
    const LabIdRecord rec =
        LabIdsFromNextIdx(db.select(NextIdxQuery()), workstationNo, today, programFolder);
    // Stored only after the journal has recorded the slot, so a failing config write still leaves
    // that slot marked as used.
    config.AddConfig(Config::LastLabId, rec.RLABID);
    return rec;
}
