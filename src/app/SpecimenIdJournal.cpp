#include "app/SpecimenIdJournal.h"

#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <unistd.h>

namespace {
struct Line
{
    QString day;
    QString prefix;
    int slot = -1;
};

QList<Line> readLines(const QString& path)
{
    QByteArray bytes;
    if (!readRegularFile(path, bytes))
        return {};
    QList<Line> lines;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QStringList parts =
            QString::fromUtf8(raw).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool number = false;
        const int slot = parts.value(2).toInt(&number);
        if (parts.size() == 3 && number)
            lines.append({parts[0], parts[1], slot});
    }
    return lines;
}

QByteArray lineText(const QString& day, const QString& prefix, int slot)
{
    return QStringLiteral("%1 %2 %3\r\n").arg(day, prefix).arg(slot).toUtf8();
}

KestrovaError notWritten(const QString& path)
{
    return KestrovaError(QStringLiteral("The record of specimen ids \"%1\" cannot be written: no "
                                        "new patient can be given an id.")
                             .arg(path));
}
} // namespace

SpecimenIdJournal::SpecimenIdJournal(const QString& exeDir)
    : path_(resolveCaseInsensitive(exeDir + fileName())), exeDir_(exeDir)
{}

QSet<int> SpecimenIdJournal::usedSlots(const QString& prefix) const
{
    QSet<int> used;
    for (const Line& line : readLines(path_))
        if (line.prefix == prefix)
            used.insert(line.slot);
    return used;
}

void SpecimenIdJournal::record(const QDate& day, const QString& prefix, int slot)
{
    const QString date = day.toString(Qt::ISODate);
    const QList<Line> lines = readLines(path_);
    const bool earlierDays =
        std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.day != date; });
    if (earlierDays || !QFile::exists(path_)) {
        // a new day: the file is written anew with the lines of this day
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly))
            throw notWritten(path_);
        QByteArray bytes;
        for (const Line& l : lines)
            if (l.day == date)
                bytes += lineText(l.day, l.prefix, l.slot);
        bytes += lineText(date, prefix, slot);
        if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0 ||
            !file.commit())
            throw notWritten(path_);
        syncFolder(exeDir_);
        return;
    }
    QFile file(path_);
    const QByteArray bytes = lineText(date, prefix, slot);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
        !file.flush() || ::fsync(file.handle()) != 0)
        throw notWritten(path_);
}
