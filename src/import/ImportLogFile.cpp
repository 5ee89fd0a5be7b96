/*
 * Appends the import's log lines to one file per day and removes old day files. The constructor
 * fixes the file's path from the folder and the given day. append opens, writes and closes the
 * file for each line, so a failure loses only that line. removeOldFiles reads each file's day from
 * its name.
 */
#include "import/ImportLogFile.h"

#include "platform/core/FileIo.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

QString ImportLogFileName(const QDate& day)
{
    return QStringLiteral("import-%1.log").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

// The path is fixed here, so a run that passes midnight keeps writing the file of the day it was
// built with.
ImportLogFile::ImportLogFile(const QString& folder, const QDate& today)
    : folder_(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')),
      path_(folder_ + ImportLogFileName(today))
{}

void ImportLogFile::append(const QString& line)
{
    // O_NOFOLLOW makes the open fail when the path is a symbolic link; mode 0600 applies only when
    // the file is created.
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    writeAll(fd, bytes.constData(), bytes.size());
    ::close(fd);
}

void ImportLogFile::removeOldFiles(const QDate& today) const
{
    const QDate oldest = today.addDays(-kImportLogDays);
    const QStringList names =
        QDir(folder_).entryList({QStringLiteral("import-*.log")}, QDir::Files);
    for (const QString& name : names) {
        // mid(7, 10) skips "import-" and takes the date. A name that does not parse is kept. A
        // file dated exactly 90 days back is also kept, because only days strictly before oldest
        // are removed.
        const QDate day = QDate::fromString(name.mid(7, 10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid() && day < oldest)
            QFile::remove(folder_ + name);
    }
}
