/*
 * Builds on forEachLine and encodeText. splitLines copies each line view into a list, and joinCrLf
 * ends every line with CR LF. writeCrLfFile encodes that text and writes it through QSaveFile,
 * which replaces the file only on commit.
 */
#include "platform/core/TextLines.h"

#include "platform/core/Error.h"

#include <QSaveFile>

QStringList splitLines(QStringView text)
{
    QStringList lines;
    forEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString joinCrLf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void writeCrLfFile(const QString& path, const QStringList& lines, TextEncoding encoding)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(encodeText(joinCrLf(lines), encoding)) < 0 ||
        !f.commit())
        throw KestrovaError(
            QStringLiteral("Cannot write the file \"%1\": %2").arg(path, f.errorString()));
}
