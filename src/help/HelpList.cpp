/*
 * Turns the HELP.URL text into numbered entries by looking up, for each number from 1 to the line
 * count, the first line named that number.
 */
#include "help/HelpList.h"

#include "platform/core/TextLines.h"

#include <QStringList>

namespace {
// The text after "name=" on the first line whose name is `name`.
QString valueOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}
} // namespace

QList<HelpEntry> ReadHelpList(const QString& text)
{
    const QStringList lines = splitLines(text);
    QList<HelpEntry> entries;
    // Example: the lines "1=A|x", "3=B|y" and "z" give entries 1 and 3 (2 is skipped); k stops at
    // 3, so a "4=..." line in this text would be dropped.
    for (int k = 1; k <= lines.size(); ++k) {
        const QString value = valueOf(lines, QString::number(k));
        if (value.isEmpty())
            continue;
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        entries.append(
            {k, bar < 0 ? value : value.left(bar), bar < 0 ? value : value.mid(bar + 1)});
    }
    return entries;
}
