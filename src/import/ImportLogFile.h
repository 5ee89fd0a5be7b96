#pragma once

#include <QDate>
#include <QString>

// The lasting record of the import runs: every line a run logs is appended
// to the day's file import-yyyy-mm-dd.log in the folder "import" below the
// program folder (mode 600), so a rejection can be looked up later. Files
// older than kImportLogDays are removed when a run starts. A file that
// cannot be written costs the record, never the run.
class ImportLogFile
{
public:
    ImportLogFile(const QString& folder, const QDate& today);

    void append(const QString& line);
    // Removes the day files older than kImportLogDays before today.
    void removeOldFiles(const QDate& today) const;

    const QString& path() const { return path_; }

private:
    QString folder_;
    QString path_;
};

constexpr int kImportLogDays = 90;

// The name of a day's file.
QString ImportLogFileName(const QDate& day);
