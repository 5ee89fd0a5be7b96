/*
 * File helpers of the HL7 import, written over POSIX calls: reading a whole regular file,
 * replacing a file's contents and removing a file. A failure other than a missing file throws
 * KestrovaError carrying the system's error text.
 */
#include "import/hl7/FileAccess.h"

#include "platform/core/Error.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const char* data, qsizetype size)
{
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

} // namespace

bool readWholeFile(const QString& name, QByteArray& bytes)
{
    bytes.clear();
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a missing folder on its path, is a plain false rather than an error.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw KestrovaError(QStringLiteral("Cannot read the file %1: %2").arg(name, reason(errno)));
    }
    struct stat info;
    // A folder, device or pipe is reported as absent, and so is a failed fstat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Sized to the stat size first, so a file of n bytes normally needs no growing.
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
                QStringLiteral("Cannot read the file %1: %2").arg(name, reason(error)));
        }
        used += n;
        // Stops at end of file or once the stat size is reached. With a stat size of 10 and a
        // first read of 10 bytes, no further read is made.
        if (n == 0 || used == qsizetype(info.st_size))
            break;
    }
    // Trims the buffer to what was actually read, so a file that shrank meanwhile gives its
    // shorter content.
    bytes.resize(used);
    ::close(fd);
    return true;
}

void replaceFile(const QString& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(name);
    // Removed first, then made anew: truncating a file in place makes some
    // file systems write it through at once, which costs milliseconds.
    ::unlink(path.constData());
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, instead of writing through
    // it.
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    // The first error wins: a close error is kept only when opening and writing succeeded.
    int error = 0;
    if (fd < 0)
        error = errno;
    else if (!writeAll(fd, bytes.constData(), bytes.size()))
        error = errno;
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.constData());
        throw KestrovaError(
            QStringLiteral("Cannot write the parse file %1: %2").arg(name, reason(error)));
    }
}

// Any failure, including a file that is already gone, is ignored.
void removeFile(const QString& name)
{
    ::unlink(QFile::encodeName(name).constData());
}
