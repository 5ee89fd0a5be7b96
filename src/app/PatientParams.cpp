/*
 * Converts between the parameter grid's nine cells and the PARAMS text: BuildParams writes all
 * nine rows, and ParseParams reads them back, dropping lines it cannot place.
 */
#include "app/PatientParams.h"

#include "platform/core/TextLines.h"

QString BuildParams(const QStringList& values)
{
    QStringList lines;
    for (int row = 1; row <= ParamRowCount; ++row)
        lines << QStringLiteral("P%1=%2").arg(row).arg(values.value(row - 1));
    return joinCrLf(lines);
}

QStringList ParseParams(const QString& params)
{
    QStringList values;
    for (int i = 0; i < ParamRowCount; ++i)
        values << QString();
    for (const QString& line : splitLines(params)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line needs "P" (either case) and a row number before '=': "P=x" has eq 1 and is
        // skipped, while "P12=x" passes here but fails the range check.
        if (eq < 2 || !line.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int row = line.mid(1, eq - 1).toInt(&ok);
        // the first line of a row counts, as a name/value list reads it
        if (ok && row >= 1 && row <= ParamRowCount && values[row - 1].isEmpty())
            values[row - 1] = line.mid(eq + 1);
    }
    return values;
}
