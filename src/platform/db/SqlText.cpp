/*
 * Turns values into SQL text: strings are quoted with apostrophes doubled, whole numbers pass only
 * as checked digits, and SqlMarks builds a comma-joined run of n marks.
 */
#include "platform/db/SqlText.h"

#include "platform/core/Error.h"

#include <QStringList>

QString SqlString(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype first = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // An empty text or a lone "-" fails here; " 42 " passes as "42", while "+5" or "4.2" throws.
    bool digits = t.size() > first;
    for (qsizetype i = first; i < t.size() && digits; ++i)
        digits = t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9');
    if (!digits)
        throw KestrovaError(QStringLiteral("\"%1\" is not a whole number.").arg(text));
    return t;
}

QString SqlWholeNumber(qint64 number)
{
    return QString::number(number);
}

QString SqlMarks(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}
