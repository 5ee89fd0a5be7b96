/*
 * Reads an order file from the import folder only when it is a regular file that still matches the
 * stamp taken when it was listed. It must also be non-empty, within maxSize and not open for
 * writing. Each outcome is returned as an OrderFileRead value, and only I/O failures throw. The
 * Descriptor wrapper closes the descriptor on every return and throw. StillAsRead repeats the
 * stamp and writer checks for a file already read. RemoveOriginal deletes the file only while its
 * stamp is still the one read, and it counts a file that is already gone as removed.
 */
#include "import/OrderFile.h"

#include "platform/core/Error.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether someone has the open file open for writing. Linux refuses a read
// lease while any descriptor of the file is open for writing; where leases
// are not offered (network file systems, files of another user) the answer
// is no, and the stamps alone decide.
bool openForWriting(int fd)
{
    // Only EAGAIN means a writer holds the file; any other failure to take the lease counts as no
    // writer.
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString readFailure(const QByteArray& path, int error)
{
    return QStringLiteral("Cannot read the file %1: %2")
        .arg(QString::fromUtf8(path), systemErrorText(error));
}
} // namespace

OrderFileRead ReadOrderFile(const QByteArray& path, const FileStamp& listed, qint64 maxSize,
                            OrderFile& file)
{
    // without waiting (a pipe is never read) and never through a link
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    // A missing path gives Gone. O_NOFOLLOW on a symbolic link fails with ELOOP, which gives
    // NotRegular.
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return OrderFileRead::Gone;
        if (errno == ELOOP)
            return OrderFileRead::NotRegular;
        throw KestrovaError(readFailure(path, errno));
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0)
        throw KestrovaError(readFailure(path, errno));
    if (!S_ISREG(info.st_mode))
        return OrderFileRead::NotRegular;
    // The stamp is compared before the size, so a file that changed since it was listed reads as
    // Changed rather than Empty or TooLarge.
    if (!(stampFrom(info) == listed))
        return OrderFileRead::Changed;
    if (info.st_size == 0)
        return OrderFileRead::Empty;
    if (info.st_size > maxSize)
        return OrderFileRead::TooLarge;
    if (openForWriting(fd.get()))
        return OrderFileRead::OpenForWriting;

    // The buffer is sized from fstat. The loop repeats short reads and reads interrupted by EINTR.
    // An early end of file leaves used short, which the check below reports as Changed.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw KestrovaError(readFailure(path, errno));
        if (n == 0)
            break;
        used += n;
    }
    struct stat after;
    // A second fstat after reading makes sure the file did not change while it was read and that
    // exactly st_size bytes arrived.
    if (::fstat(fd.get(), &after) != 0 || used != bytes.size() || !(stampFrom(after) == listed))
        return OrderFileRead::Changed;
    file.path = path;
    file.bytes = bytes;
    file.stamp = listed;
    file.text = decodeText(bytes);
    // The key is the hex SHA-256 of the bytes, 64 characters, so files with the same bytes share a
    // key.
    file.key =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return OrderFileRead::Read;
}

bool StillAsRead(const OrderFile& file)
{
    const Descriptor fd(
        ::open(file.path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0)
        return false;
    // A file that cannot be opened or examined counts as not as read.
    return stampFrom(info) == file.stamp && !openForWriting(fd.get());
}

qint64 MillisecondsSinceChange(const FileStamp& stamp)
{
    // changedNs is in nanoseconds and is divided by 1,000,000 into milliseconds: a stamp
    // 5,000,000,000 ns before now gives about 5000.
    return QDateTime::currentMSecsSinceEpoch() - stamp.changedNs / 1000000;
}

bool RemoveOriginal(const OrderFile& file)
{
    struct stat info;
    // When lstat fails, for example because the file is gone, it is treated as already removed.
    if (::lstat(file.path.constData(), &info) != 0)
        return true;
    // A file whose stamp differs from the one read is left in place.
    if (!(stampFrom(info) == file.stamp))
        return false;
    // A file that disappears between lstat and unlink still counts as removed.
    if (::unlink(file.path.constData()) != 0 && errno != ENOENT)
        throw KestrovaError(QStringLiteral("Cannot remove %1 from the import folder: %2")
                                .arg(file.fullName, systemErrorText(errno)));
    return true;
}
