#pragma once

#include "platform/core/FileIo.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The entries of the import folder as the file system holds them: names are
// bytes (a name need not be valid UTF-8), nothing is followed (a symbolic
// link is an entry of its own kind).
struct FolderEntry
{
    enum class Kind
    {
        File,
        Link,
        Folder,
        Fifo,
        Socket,
        Device,
        Gone
    };

    QByteArray rawName; // the name's bytes
    QString name;       // the name for the log and the archive (NameForLog)
    Kind kind = Kind::Gone;
    FileStamp stamp;            // the entry itself (not what a link points to)
    qint64 statusChangedNs = 0; // its last change of name or attributes
};

struct FolderListing
{
    int error = 0; // errno when the folder could not be read; 0 when it could
    std::vector<FolderEntry> entries;
};

// Every entry of the folder except "." and "..", in the order the file
// system returns them.
FolderListing ListFolderEntries(const QByteArray& folder);

// The entry's kind and stamp now; Kind::Gone when it is no longer there.
FolderEntry LookAtEntry(const QByteArray& folder, const QByteArray& rawName);

// A name's bytes as text: valid UTF-8 as it is, every byte of an invalid
// sequence as "\xNN", so every name can be logged and archived.
QString NameForLog(const QByteArray& rawName);

// What the log says of a kind ("symbolic link", "folder", ...).
QString KindText(FolderEntry::Kind kind);
