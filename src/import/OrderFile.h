#pragma once

#include "platform/core/FileIo.h"
#include "platform/core/TextDecoding.h"

#include <QByteArray>
#include <QString>

// One order file as the folder run read it from the import folder.
struct OrderFile
{
    QString fullName; // the import folder and the name, for the log
    QString name;     // the file's own name, for the log and its archive copy
    QByteArray path;  // where it lies while it is read (its claim), as bytes
    QByteArray bytes;
    DecodedText text; // UTF-8 when valid, else Latin-1
    FileStamp stamp;  // the file as read
    // What the run remembers a file by: SHA-256 (hex) of its bytes. A file
    // with the bytes of one already decided on (a sender's retransmission,
    // or a file a stopped run had imported) is not imported again.
    QString key;
};

// Why a file was not read.
enum class OrderFileRead
{
    Read,
    Gone,       // no longer there
    NotRegular, // not a regular file (a link, a folder, ...)
    Empty,
    TooLarge,
    OpenForWriting, // another process has it open for writing
    Changed,        // not what the listing showed
};

// Reads the file at path, never following a link: it must be a regular
// file with the listed stamp (place, size, last change), not larger than
// maxSize, and (where the file system can tell) open for writing by no
// one. Throws KestrovaError when it cannot be read.
OrderFileRead ReadOrderFile(const QByteArray& path, const FileStamp& listed, qint64 maxSize,
                            OrderFile& file);

// True when the file at its path is still as it was read and no one has it
// open for writing: checked before its patient is committed and before it
// is removed.
bool StillAsRead(const OrderFile& file);

// Milliseconds since the file's last change by the system clock (negative
// when it is dated in the future).
qint64 MillisecondsSinceChange(const FileStamp& stamp);

// Removes the file (its claim) when it is still the file that was read.
// False, and nothing removed, when it changed or was replaced meanwhile;
// true also when it is already gone. Throws KestrovaError when it cannot be
// removed.
bool RemoveOriginal(const OrderFile& file);
