/*
 * Keeps the communication log in memory as lines and mirrors it to its file. load reads the lines
 * of earlier runs, and each logged exchange appends five lines and rewrites the whole file.
 */
#include "app/CommunicationLog.h"

#include "platform/core/Error.h"
#include "platform/core/TextDecoding.h"
#include "platform/core/TextLines.h"

#include <QFile>
#include <QLocale>

void CommunicationLog::load(const QString& fileName, bool enabled)
{
    DebugLogEnabled = enabled;
    DebugFileName = fileName;
    // Cleared first, so a missing file leaves an empty log rather than lines from an earlier load.
    DebugLog.clear();
    QFile f(DebugFileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("Cannot read \"%1\": %2").arg(DebugFileName, f.errorString()));
    DebugLog = splitLines(decodeText(f.readAll()).text);
}

void CommunicationLog::LogExchange(const QDateTime& now, const QString& title, const QString& text,
                                   const QString& serverUrl, const QString& accountNo)
{
    if (!DebugLogEnabled)
        return;
    // Formatted with the default locale, so the month name and the am/pm marker follow that
    // locale.
    const QString when = QLocale().toString(now, QStringLiteral("MMM/dd/yyyy hh:mm:ss ap"));
    DebugLog << when + QStringLiteral(" - ") + title;
    DebugLog << QStringLiteral("  sql : ") + text;
    DebugLog << QStringLiteral("  url : ") + serverUrl;
    DebugLog << QStringLiteral("  Acc : ") + accountNo;
    DebugLog << QString(53, QLatin1Char('-'));
    save();
}

void CommunicationLog::save() const
{
    try {
        writeCrLfFile(DebugFileName, DebugLog);
    } catch (const KestrovaError&) {
        // the log never stops an exchange
    }
}
