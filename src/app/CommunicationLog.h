#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The communication log DebugFile.txt of the program folder: five lines per
// exchange with the laboratory, kept only when the program was started with
// a first command-line argument. The entries of earlier runs are loaded at
// start and written back with every new entry, so the file never shrinks.
struct CommunicationLog
{
    bool DebugLogEnabled = false;
    QString DebugFileName; // the program folder's DebugFile.txt
    QStringList DebugLog;  // every line of the file, old and new

    // Names the file and loads its lines when it exists (also when logging
    // is off). Throws KestrovaError when the file exists but cannot be read.
    void load(const QString& fileName, bool enabled);

    // One entry, when logging is on: the time ("Mar/07/2024 02:05:09 pm")
    // with the title, then "  sql : " text, "  url : " the server,
    // "  Acc : " the account number and 53 hyphens; then the file is saved.
    void LogExchange(const QDateTime& now, const QString& title, const QString& text,
                     const QString& serverUrl, const QString& accountNo);

    // Writes every line to the file with CR LF ends. A log that cannot be
    // written never stops an exchange: failures are ignored.
    void save() const;
};
