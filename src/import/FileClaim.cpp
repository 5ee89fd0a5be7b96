/*
 * Names, claims and gives back the files of a shared import folder. A claim name joins a fixed
 * prefix, the workstation, the process number and the file's own name, separated by '~'.
 * ParseClaimName reverses this by splitting at the first two '~' after the prefix. MayTakeOver
 * decides from a claim's age and owner whether another importer may take it. RenameInFolder and
 * GiveBackClaim do the renames on names joined to the folder by pathOf, which puts exactly one '/'
 * between them.
 */
#include "import/FileClaim.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QByteArray kPrefix = QByteArrayLiteral(".claim~");

QByteArray pathOf(const QByteArray& folder, const QByteArray& name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    return path + name;
}
} // namespace

QByteArray MakeClaimName(const ClaimName& claim)
{
    return kPrefix + claim.workstation + '~' + QByteArray::number(claim.process) + '~' +
           claim.fileName;
}

std::optional<ClaimName> ParseClaimName(const QByteArray& name)
{
    if (!name.startsWith(kPrefix))
        return std::nullopt;
    const qsizetype first = kPrefix.size();
    // Only the first two '~' after the prefix separate fields, so the file's own name may hold
    // '~': ".claim~ws~42~a~b.hl7" gives workstation "ws", process 42 and file name "a~b.hl7".
    const qsizetype second = name.indexOf('~', first);
    if (second < 0)
        return std::nullopt;
    const qsizetype third = name.indexOf('~', second + 1);
    if (third < 0)
        return std::nullopt;
    ClaimName c;
    c.workstation = name.mid(first, second - first);
    bool ok = false;
    c.process = name.mid(second + 1, third - second - 1).toLongLong(&ok);
    c.fileName = name.mid(third + 1);
    if (!ok || c.workstation.isEmpty() || c.fileName.isEmpty())
        return std::nullopt;
    return c;
}

QByteArray WorkstationId(const QString& programFolder)
{
    QByteArray host;
    // At most the first 32 characters of the host name are kept, and only letters, digits, '-' and
    // '.', so the id never holds the '~' that separates a claim name's fields.
    for (const char c : QSysInfo::machineHostName().toLatin1().left(32))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.')
            host += c;
    if (host.isEmpty())
        host = "host";
    const QByteArray digest =
        QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    // For example, host "lab-pc" gives "lab-pc-" followed by the first 8 hex digits of the SHA-256
    // of the program folder's UTF-8 bytes.
    return host + '-' + digest.left(8);
}

bool MayTakeOver(const ClaimName& claim, const QByteArray& workstation, qint64 claimedNs,
                 qint64 nowNs)
{
    // a claim that old is stale whoever made it (its process number may
    // meanwhile belong to another program)
    if (nowNs - claimedNs > kStaleClaimSeconds * 1000000000)
        return true;
    // A younger claim of another workstation is respected, since its process cannot be checked
    // from this machine.
    if (claim.workstation != workstation)
        return false;
    // A claim under this process's own number belongs to this process, so it may be taken up
    // again.
    if (claim.process == qint64(::getpid()))
        return true;
    // the process is gone when it cannot be signalled for want of one
    return claim.process <= 0 || (::kill(pid_t(claim.process), 0) != 0 && errno == ESRCH);
}

int RenameInFolder(const QByteArray& folder, const QByteArray& from, const QByteArray& to)
{
    if (::rename(pathOf(folder, from).constData(), pathOf(folder, to).constData()) != 0)
        return errno;
    return 0;
}

int GiveBackClaim(const QByteArray& folder, const QByteArray& claim, const QByteArray& name)
{
    const QByteArray from = pathOf(folder, claim);
    const QByteArray to = pathOf(folder, name);
    // With RENAME_NOREPLACE the rename fails with EEXIST rather than replacing an existing file of
    // the own name.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean the kernel or file system lacks the flag; any other error, such as
    // EEXIST, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // a file system without that rename: a hard link never replaces a name
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}
