#pragma once

#include "platform/core/FileIo.h"
#include "platform/core/TextDecoding.h"

#include <QByteArray>
#include <QString>

// One order file as the folder run read it from the import folder.
struct OrderFile
{
    QString fullName; // the import folder and the name
    QString name;
    QByteArray bytes;
    DecodedText text; // UTF-8 when valid, else Latin-1
    FileStamp stamp;  // the file as read
    // What the run remembers a file by: SHA-256 (hex) of its name and its
    // bytes. The same name with other content is another file. The folder
    // is left out: workstations that share an import folder may see it
    // under different paths, and must still know one file as the same.
    QString key;
};

// Reads a file of the import folder; nothing when there is no regular file
// of that name. Throws KestrovaError when it cannot be read.
std::optional<OrderFile> ReadOrderFile(const QString& folder, const QString& name);

// Milliseconds since the file's last change by the system clock (negative
// when it is dated in the future).
qint64 MillisecondsSinceChange(const FileStamp& stamp);

// The archive copy of an order file: its lines, each ended by carriage
// return and line feed, in the encoding it was read in.
QByteArray ArchiveText(const DecodedText& text);

// Removes the file from the import folder when it is still the file that
// was read (same place on the disk, size and last change). False, and
// nothing removed, when it changed or was replaced meanwhile; true also when
// it is already gone. Throws KestrovaError when it cannot be removed.
bool RemoveOriginal(const OrderFile& file);
