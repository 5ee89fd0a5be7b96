#include "app/hl7/FileAccess.h"

#include "platform/core/Error.h"
#include "platform/core/FileIo.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool readWholeFile(const QString& name, QByteArray& bytes)
{
    return readRegularFile(name, bytes);
}

void replaceFile(const QString& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(name);
    // Removed first, then made anew: truncating a file in place makes some
    // file systems write it through at once, which costs milliseconds.
    ::unlink(path.constData());
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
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
            QStringLiteral("Cannot write the parse file %1: %2").arg(name, systemErrorText(error)));
    }
}

void removeFile(const QString& name)
{
    ::unlink(QFile::encodeName(name).constData());
}
