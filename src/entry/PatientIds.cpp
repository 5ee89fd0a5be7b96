/*
 * Computes values used while entering patients. It allocates the next lab ids from the context's
 * database, configuration, workstation and date. It turns an mm/dd/yyyy birth date into an age in
 * days, weeks, months or years, and tells whether a typed text is blank or a decimal number.
 */
#include "entry/PatientIds.h"

#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/TextHelpers.h"

#include <QRegularExpression>

LabIdRecord NextLabId(TDM& dm)
{
    return AllocateLabId(dm.ibdb, dm.config(), dm.account.WorkstationNo, dm.clock().today());
}

Age AgeFromBirthDate(const QString& birthDate, const QDate& today)
{
    if (!IsValidDate(birthDate))
        return {0, QStringLiteral("Y")};
    // The fields are cut by position: the month at 0, the day at 3 and the year at 6.
    const QDate born(birthDate.mid(6, 4).toInt(), birthDate.mid(0, 2).toInt(),
                     birthDate.mid(3, 2).toInt());
    const qint64 d = born.daysTo(today);
    if (d < 14)
        return {int(d), QStringLiteral("D")};
    if (d < 30)
        return {int(d / 7), QStringLiteral("W")};
    if (d < 365)
        return {int(d / 30), QStringLiteral("M")};
    // Years compare the two dates as yyyymmdd numbers, so a birthday not yet reached drops a year:
    // born 20000315, today 20240314 gives 239999 / 10000 = 23.
    const auto number = [](const QDate& date) {
        return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
    };
    return {int((number(today) - number(born)) / 10000), QStringLiteral("Y")};
}

bool IsNumberOrBlank(const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}
