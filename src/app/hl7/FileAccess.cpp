/*
 * Reads whole files and rewrites the parse file in place through one held descriptor.
 * RewrittenFile records the device and inode of the file it opened. replace reuses that descriptor
 * while the path still names the same regular file; otherwise it removes the path and creates the
 * file anew. Any failure closes the descriptor, removes the file and rethrows.
 */
#include "app/hl7/FileAccess.h"

#include "platform/core/Error.h"
#include "platform/core/FileIo.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readWholeFile(const QString& name, QByteArray& bytes)
{
    return readRegularFile(name, bytes);
}

namespace {
[[noreturn]] void throwWriteError(const QString& name, int error)
{
    throw KestrovaError(
        QStringLiteral("Cannot write the parse file %1: %2").arg(name, systemErrorText(error)));
}

// Writes every byte from offset 0 with pwrite, looping on short writes and retrying on EINTR. Any
// other error returns false with errno still set.
bool writeAllAt(int fd, const char* data, qsizetype size)
{
    off_t at = 0;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
        at += n;
    }
    return true;
}
} // namespace

RewrittenFile::RewrittenFile(QString name) : name_(std::move(name)), path_(QFile::encodeName(name_))
{}

RewrittenFile::~RewrittenFile()
{
    release();
}

void RewrittenFile::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

qint64 RewrittenFile::heldSize() const
{
    if (fd_ < 0)
        return -1;
    struct stat st
    {};
    // A path that was removed, replaced or turned into a link no longer matches, so -1 makes
    // replace create the file anew.
    if (::lstat(path_.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device_ ||
        st.st_ino != inode_)
        return -1;
    return st.st_size;
}

void RewrittenFile::makeAnew()
{
    release();
    // Removed first, then made anew: a link in its place is removed, not
    // followed.
    ::unlink(path_.constData());
    const int fd =
        ::open(path_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throwWriteError(name_, errno);
    struct stat st
    {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throwWriteError(name_, error);
    }
    fd_ = fd;
    device_ = st.st_dev;
    inode_ = st.st_ino;
}

void RewrittenFile::replace(const QByteArray& bytes)
{
    try {
        qint64 size = heldSize();
        if (size < 0) {
            makeAnew();
            size = 0;
        }
        // Truncates only when the old content was longer; for example, 100 old bytes and 60 new
        // ones leave 60.
        if (!writeAllAt(fd_, bytes.constData(), bytes.size()) ||
            (size > bytes.size() && ::ftruncate(fd_, bytes.size()) != 0))
            throwWriteError(name_, errno);
    } catch (const KestrovaError&) {
        release();
        ::unlink(path_.constData());
        throw;
    }
}

void removeFile(const QString& name)
{
    ::unlink(QFile::encodeName(name).constData());
}
