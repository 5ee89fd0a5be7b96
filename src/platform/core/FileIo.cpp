/*
 * POSIX file helpers of the platform layer: reading a whole regular file with its stamp, taking a
 * stamp by name, writing a buffer in full and flushing a folder to disk. stampFrom turns stat
 * results into the FileStamp that callers compare. A failure other than a missing file throws
 * KestrovaError with the system's error text.
 */
#include "platform/core/FileIo.h"

#include "platform/core/Error.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileStamp stampFrom(const struct stat& info)
{
    FileStamp s;
    s.device = quint64(info.st_dev);
    s.inode = quint64(info.st_ino);
    s.size = qint64(info.st_size);
    // Records the last change in nanoseconds: 2 s and 500 ns give 2000000500.
    s.changedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    return s;
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool readRegularFile(const QString& name, QByteArray& bytes, FileStamp* stamp)
{
    bytes.clear();
    const QByteArray path = QFile::encodeName(name);
    // without waiting: a pipe or a device in a folder is never read
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a missing folder on its path, gives false and no error.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw KestrovaError(
            QStringLiteral("Cannot read the file %1: %2").arg(name, systemErrorText(errno)));
    }
    struct stat info;
    // Anything but a regular file is reported as absent. Thanks to O_NONBLOCK, opening a pipe has
    // not waited before this check.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.resize(qsizetype(info.st_size));
    qsizetype used = 0;
    while (true) {
        if (used == bytes.size())
            bytes.resize(used + 4096); // the file grew, or its size was not known
        const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw KestrovaError(
                QStringLiteral("Cannot read the file %1: %2").arg(name, systemErrorText(error)));
        }
        used += n;
        // Stops at end of file or at the stat size, so growth after that size is not read.
        if (n == 0 || used == qsizetype(info.st_size))
            break;
    }
    bytes.resize(used);
    // When the second fstat fails, the stamp taken right after opening is used.
    if (stamp) {
        // the stamp after reading: a file still being written shows its latest change
        struct stat after;
        *stamp = stampFrom(::fstat(fd, &after) == 0 ? after : info);
    }
    ::close(fd);
    return true;
}

std::optional<FileStamp> stampOf(const QString& name)
{
    struct stat info;
    // stat follows links, and any failure, a missing file included, gives no stamp.
    if (::stat(QFile::encodeName(name).constData(), &info) != 0)
        return std::nullopt;
    return stampFrom(info);
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    // Loops over partial writes and retries on EINTR. On any other error it returns false and
    // leaves errno set for the caller.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void syncFolder(const QString& folder)
{
    // O_DIRECTORY makes the open fail when the name is not a folder.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // Flushing the folder itself makes changes to its entries, such as new or removed names,
        // reach the disk. The result of close is not checked.
        if (::fsync(fd) != 0)
            error = errno;
        ::close(fd);
    }
    if (error != 0)
        throw KestrovaError(QStringLiteral("Cannot flush the folder %1 to disk: %2")
                                .arg(folder, systemErrorText(error)));
}
