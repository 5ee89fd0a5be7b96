#include "app/SpecimenIdJournal.h"

#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/ProgramFolder.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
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

// What the file held when it was last read, kept for the process: the file
// grows by a line for every new patient, and reading it whole for each
// would make a day's ids cost the square of its patients. Only the bytes
// added since are read, while the file is the same file (device, inode)
// that has only grown and still ends its read part as it did; a file
// written anew (the next day, or by hand) is read whole again.
struct Snapshot
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 parsed = 0;               // bytes read, up to the end of the last whole line
    QByteArray lastLine;             // the last whole line read, to see a rewrite
    QSet<QString> days;              // the days the lines belong to
    QHash<QString, QSet<int>> slots; // the slots used under each prefix
};

std::mutex snapshotsMutex;
std::map<QString, Snapshot> snapshots;

void addLines(Snapshot& s, const QByteArray& bytes)
{
    for (const QByteArray& raw : bytes.split('\n')) {
        const QStringList parts =
            QString::fromUtf8(raw).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool number = false;
        const int slot = parts.value(2).toInt(&number);
        if (parts.size() == 3 && number) {
            s.days.insert(parts[0]);
            s.slots[parts[1]].insert(slot);
        }
    }
}

bool readAt(int fd, qint64 offset, QByteArray& bytes)
{
    qsizetype used = 0;
    while (used < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + used, size_t(bytes.size() - used), off_t(offset + used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        used += n;
    }
    bytes.truncate(used);
    return true;
}

// The snapshot of the file as it is now (held under snapshotsMutex).
const Snapshot& currentSnapshot(const QString& path)
{
    Snapshot& s = snapshots[path];
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {};
    if (fd < 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            throw KestrovaError(
                QStringLiteral("Cannot read the file %1: %2").arg(path, systemErrorText(error)));
        s = Snapshot{};
        return s;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd); // a pipe or a device in its place holds no id
        s = Snapshot{};
        return s;
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    bool same = info.st_dev == s.device && info.st_ino == s.inode && info.st_size >= s.parsed;
    if (same && !s.lastLine.isEmpty()) {
        QByteArray tail(s.lastLine.size(), Qt::Uninitialized);
        same = readAt(fd, s.parsed - s.lastLine.size(), tail) && tail == s.lastLine;
    }
    if (!same) {
        s = Snapshot{};
        s.device = info.st_dev;
        s.inode = info.st_ino;
    }
    QByteArray added(qsizetype(info.st_size - s.parsed), Qt::Uninitialized);
    if (!readAt(fd, s.parsed, added))
        throw KestrovaError(
            QStringLiteral("Cannot read the file %1: %2").arg(path, systemErrorText(errno)));
    // a line still being written by another process is read once it is whole
    const qsizetype whole = added.lastIndexOf('\n') + 1;
    if (whole == 0)
        return s;
    added.truncate(whole);
    addLines(s, added);
    s.parsed += whole;
    const qsizetype lineStart = added.lastIndexOf('\n', whole - 2) + 1;
    s.lastLine = added.mid(lineStart);
    return s;
}
} // namespace

SpecimenIdJournal::SpecimenIdJournal(const QString& exeDir)
    : path_(resolveCaseInsensitive(exeDir + fileName())), exeDir_(exeDir)
{}

QSet<int> SpecimenIdJournal::usedSlots(const QString& prefix) const
{
    const std::lock_guard<std::mutex> hold(snapshotsMutex);
    return currentSnapshot(path_).slots.value(prefix);
}

void SpecimenIdJournal::record(const QDate& day, const QString& prefix, int slot)
{
    const QString date = day.toString(Qt::ISODate);
    bool earlierDays = false;
    {
        const std::lock_guard<std::mutex> hold(snapshotsMutex);
        const Snapshot& now = currentSnapshot(path_);
        earlierDays = now.days.size() > 1 || (now.days.size() == 1 && !now.days.contains(date));
    }
    if (earlierDays || !QFile::exists(path_)) {
        // a new day: the file is written anew with the lines of this day
        const QList<Line> lines = readLines(path_);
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
