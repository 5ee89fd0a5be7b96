#pragma once

#include <QByteArray>
#include <QString>

// The few file operations of the parser, straight on the system calls: an
// import reads one order file and writes the parse file for every message,
// so each call saved counts.

// Reads a whole regular file into bytes. Returns false when there is no
// such file (or the name is a folder); throws KestrovaError when the file
// exists but cannot be read.
bool readWholeFile(const QString& name, QByteArray& bytes);

// Replaces the file with the bytes: the old file is removed, then written
// anew (a link in its place is removed, not followed). On failure nothing
// stale is left, and KestrovaError is thrown with the reason.
void replaceFile(const QString& name, const QByteArray& bytes);

// Removes a file if it is there; errors are ignored.
void removeFile(const QString& name);
