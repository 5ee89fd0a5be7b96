/*
 * Lists a folder at the system-call level, so names stay raw bytes and no link is followed.
 * ListFolderEntries opens the folder once, reads names with readdir and stats each one relative to
 * the open folder descriptor. LookAtEntry repeats that stat for a single name. An entry whose stat
 * fails keeps kind Gone and an empty stamp. NameForLog makes any byte name printable, and KindText
 * names the kind for the log.
 */
#include "import/ImportFolderEntries.h"

#include <QStringDecoder>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Anything that is not a regular file, link, folder, pipe or socket, such as a character or block
// device, counts as Device.
FolderEntry::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FolderEntry::Kind::File;
    if (S_ISLNK(mode))
        return FolderEntry::Kind::Link;
    if (S_ISDIR(mode))
        return FolderEntry::Kind::Folder;
    if (S_ISFIFO(mode))
        return FolderEntry::Kind::Fifo;
    if (S_ISSOCK(mode))
        return FolderEntry::Kind::Socket;
    return FolderEntry::Kind::Device;
}

FolderEntry entryAt(int folderFd, const QByteArray& rawName)
{
    FolderEntry e;
    e.rawName = rawName;
    e.name = NameForLog(rawName);
    struct stat info;
    // A stat that fails, for example on an entry removed since readdir, returns the entry with
    // kind Gone.
    if (::fstatat(folderFd, rawName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return e;
    e.kind = kindOf(info.st_mode);
    e.stamp.device = quint64(info.st_dev);
    e.stamp.inode = quint64(info.st_ino);
    e.stamp.size = qint64(info.st_size);
    // Whole seconds times 10^9 plus the nanoseconds: 1 s and 500000000 ns give 1500000000.
    e.stamp.changedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    e.statusChangedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return e;
}
} // namespace

QString NameForLog(const QByteArray& rawName)
{
    QString out;
    qsizetype i = 0;
    // Each pass takes the longest run of complete, valid UTF-8 sequences from i, then escapes one
    // byte that stops it. The bytes 'a', 0xFF, 'b' give "a\xffb", where the middle byte is written
    // as the four characters "\xff".
    while (i < rawName.size()) {
        // the longest valid UTF-8 run from here
        qsizetype end = i;
        while (end < rawName.size()) {
            const uchar c = uchar(rawName[end]);
            // The length follows from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
            // 11110xxx is 4. A continuation byte or a byte from 0xF8 up gives 0 and ends the run.
            const int length = c < 0x80         ? 1
                               : (c >> 5) == 6  ? 2
                               : (c >> 4) == 14 ? 3
                               : (c >> 3) == 30 ? 4
                                                : 0;
            if (length == 0 || end + length > rawName.size())
                break;
            // Each sequence is decoded on its own to catch bad continuation bytes that the lead
            // byte alone cannot reveal.
            QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString one = check(rawName.mid(end, length));
            if (check.hasError() || one.contains(QChar::ReplacementCharacter))
                break;
            end += length;
        }
        out += QString::fromUtf8(rawName.mid(i, end - i));
        if (end < rawName.size()) {
            // Two lowercase hex digits, zero-padded: byte 0x0A becomes "\x0a".
            out += QStringLiteral("\\x%1").arg(uchar(rawName[end]), 2, 16, QLatin1Char('0'));
            ++end;
        }
        i = end;
    }
    return out;
}

FolderListing ListFolderEntries(const QByteArray& folder)
{
    FolderListing listing;
    // O_DIRECTORY makes the open fail on anything but a folder; O_CLOEXEC keeps the descriptor out
    // of child processes.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.error = errno;
        return listing;
    }
    // On success the DIR owns fd and closedir releases it; on failure fd must still be closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    while (true) {
        // readdir returns null both at the end and on error, so errno is cleared first: it stays 0
        // at the end of the listing.
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) {
            listing.error = errno;
            break;
        }
        const QByteArray name(d->d_name);
        if (name == "." || name == "..")
            continue;
        // dirfd lets each stat resolve the name inside this same opened folder.
        listing.entries.push_back(entryAt(::dirfd(dir), name));
    }
    ::closedir(dir);
    return listing;
}

FolderEntry LookAtEntry(const QByteArray& folder, const QByteArray& rawName)
{
    // A folder that cannot be opened gives an entry with names only and kind Gone.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        FolderEntry e;
        e.rawName = rawName;
        e.name = NameForLog(rawName);
        return e;
    }
    FolderEntry e = entryAt(fd, rawName);
    ::close(fd);
    return e;
}

QString KindText(FolderEntry::Kind kind)
{
    switch (kind) {
    case FolderEntry::Kind::File:
        return QStringLiteral("file");
    case FolderEntry::Kind::Link:
        return QStringLiteral("symbolic link");
    case FolderEntry::Kind::Folder:
        return QStringLiteral("folder");
    case FolderEntry::Kind::Fifo:
        return QStringLiteral("named pipe (FIFO)");
    case FolderEntry::Kind::Socket:
        return QStringLiteral("socket");
    case FolderEntry::Kind::Device:
        return QStringLiteral("device");
    // Gone falls through to the text after the switch.
    case FolderEntry::Kind::Gone:
        break;
    }
    return QStringLiteral("entry that is gone");
}
