/*
 * Builds the notice about the patients still on the order list after a send. Every PATFILE row, in
 * LabID order, becomes a line with its name and RLABID. The count in the heading is the one the
 * caller passes in, not the number of rows read.
 */
#include "server/order/KeptPatients.h"

#include "platform/db/Database.h"

#include <QStringList>

QString KeptPatientsText(const Database& db, int kept)
{
    const ResultRows rows =
        db.select(QStringLiteral("SELECT PLAST, PNAME, RLABID FROM PATFILE ORDER BY LABID"));
    QStringList named;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QString last = rows.value(i, QStringLiteral("PLAST")).toString().trimmed();
        const QString first = rows.value(i, QStringLiteral("PNAME")).toString().trimmed();
        QString name = QStringList{last, first}.join(QStringLiteral(", "));
        if (last.isEmpty() || first.isEmpty())
            name = last.isEmpty() && first.isEmpty() ? QStringLiteral("(no name)") : last + first;
        named << QStringLiteral("%1 (Lab ID %2)")
                     .arg(name, rows.value(i, QStringLiteral("RLABID")).toString());
    }
    return QStringLiteral("%1 patient(s) were not part of the list that was sent and stay on the "
                          "list (a patient without a name is not sent):\n%2")
        .arg(kept)
        .arg(named.join(QLatin1Char('\n')));
}
