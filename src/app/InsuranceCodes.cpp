/*
 * Reads "CODE=payer id" lines: one function lists the codes, the other looks up the payer id of a
 * code.
 */
#include "app/InsuranceCodes.h"

QString InsuranceNames(const QStringList& insuranceList)
{
    QString out;
    for (const QString& line : insuranceList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" are skipped; {"A=1","B=2"} gives "A,B,", with a comma after the last
        // code too.
        if (eq >= 0)
            out += line.left(eq) + QLatin1Char(',');
    }
    return out;
}

QString PayerIdFor(const QStringList& insuranceList, const QString& insuranceCode)
{
    if (insuranceCode.isEmpty())
        return {};
    for (const QString& line : insuranceList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The code is compared case-insensitively and untrimmed; the first matching line wins.
        if (eq >= 0 && line.left(eq).compare(insuranceCode, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}
