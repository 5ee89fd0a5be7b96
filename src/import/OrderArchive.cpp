#include "import/OrderArchive.h"

#include "platform/core/Error.h"
#include "platform/core/FileIo.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kTemporaryName = QStringLiteral(".kestrova-archive.tmp");

// "ORDER.HL7" and 2 give "ORDER_2.HL7"; a name without an extension gets
// the number at its end.
QString numberedName(const QString& name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QStringLiteral("_%1").arg(n);
    return name.left(dot) + QStringLiteral("_%1").arg(n) + name.mid(dot);
}

// Gives the temporary file its name, never replacing a file of that name:
// a hard link where the file system has them, else a rename after a look
// (only one folder run writes here). False with errno set when it cannot.
bool placeUnder(const QByteArray& from, const QByteArray& to)
{
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    if (::access(to.constData(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

QString failure(const QString& name, int error)
{
    return QStringLiteral("Cannot write the archive copy %1: %2").arg(name, systemErrorText(error));
}
} // namespace

OrderArchive::OrderArchive(const QString& folder)
    : folder_(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')),
      temporary_(folder_ + kTemporaryName)
{
    QFile::remove(temporary_);
    const QStringList names = QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : names)
        taken_.insert(n.toLower());
}

bool OrderArchive::taken(const QString& name) const
{
    return taken_.contains(name.toLower());
}

void OrderArchive::reserve(const QString& name)
{
    taken_.insert(name.toLower());
}

QString OrderArchive::takeFreeName(const QString& name)
{
    QString candidate = name;
    for (int n = 1; taken(candidate) || candidate == kTemporaryName; ++n)
        candidate = numberedName(name, n);
    reserve(candidate);
    return candidate;
}

void OrderArchive::writeTemporary(const QString& name, const QByteArray& bytes) const
{
    const QByteArray path = QFile::encodeName(temporary_);
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    // a temporary file left with other rights by an older run keeps them
    if (error == 0 && ::fchmod(fd, 0600) != 0)
        error = errno;
    if (error == 0 && !writeAll(fd, bytes.constData(), bytes.size()))
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.constData());
        throw KestrovaError(failure(folder_ + name, error));
    }
}

QString OrderArchive::store(const QString& name, const QByteArray& bytes)
{
    writeTemporary(name, bytes);
    const QByteArray from = QFile::encodeName(temporary_);
    QString target = name;
    while (true) {
        const QString path = folder_ + target;
        const QByteArray to = QFile::encodeName(path);
        if (placeUnder(from, to))
            break;
        const int error = errno;
        if (error != EEXIST) {
            ::unlink(from.constData());
            throw KestrovaError(failure(path, error));
        }
        QByteArray there;
        if (readRegularFile(path, there) && there == bytes)
            break; // stored by a run that stopped before it removed the original
        target = takeFreeName(name);
    }
    ::unlink(from.constData());
    reserve(target);
    syncFolder(folder_);
    return target;
}

bool OrderArchive::holds(const QString& name, const QByteArray& bytes) const
{
    QByteArray there;
    return readRegularFile(folder_ + name, there) && there == bytes;
}
