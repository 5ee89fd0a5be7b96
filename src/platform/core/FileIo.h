#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// File operations straight on the system calls, for the callers that must
// know exactly what reached the disk (the order import) or that read many
// small files (the HL7 parser).

struct stat;

// What tells one version of a file from another: where it lies on the disk,
// its size and the time of its last change.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 changedNs = 0; // last change, nanoseconds since 1970 (UTC)

    bool operator==(const FileStamp&) const = default;
};

// Reads a whole regular file, with the stamp of the file read. Returns false
// when there is no such file (or the name is a folder or another kind of
// entry); throws KestrovaError when the file exists but cannot be read.
bool readRegularFile(const QString& name, QByteArray& bytes, FileStamp* stamp = nullptr);

// The stamp of what stat or fstat found.
FileStamp stampFrom(const struct stat& info);

// The stamp of a name (links followed); nothing when the name is absent.
std::optional<FileStamp> stampOf(const QString& name);

// Writes every byte to the descriptor; false (errno set) when it cannot.
bool writeAll(int fd, const char* data, qsizetype size);

// Makes the names created, renamed or removed in a folder durable (fsync of
// the folder). Throws KestrovaError with the reason when it cannot.
void syncFolder(const QString& folder);

// The system's text for an errno value.
QString systemErrorText(int error);
