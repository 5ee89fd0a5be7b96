#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The few file operations of the parser, straight on the system calls: an
// import reads one order file and writes the parse file for every message,
// so each call saved counts.

// Reads a whole regular file into bytes. Returns false when there is no
// such file (or the name is a folder); throws KestrovaError when the file
// exists but cannot be read.
bool readWholeFile(const QString& name, QByteArray& bytes);

// Removes a file if it is there; errors are ignored.
void removeFile(const QString& name);

// A file rewritten for every message (the parse file): held open between
// writes, so that a rewrite is one write over the old bytes and, when the
// new text is shorter, one truncation, without creating the file anew each
// time. When the name no longer leads to the file held open (removed,
// replaced, a link put in its place) the name is removed and made anew
// first: a link is never followed.
class RewrittenFile
{
public:
    explicit RewrittenFile(QString name);
    ~RewrittenFile();
    RewrittenFile(const RewrittenFile&) = delete;
    RewrittenFile& operator=(const RewrittenFile&) = delete;

    const QString& name() const { return name_; }
    // The file holds exactly the bytes afterwards. On failure the file is
    // removed (nothing stale is left) and KestrovaError is thrown with the
    // reason.
    void replace(const QByteArray& bytes);

private:
    // The size of the file held open when the name still leads to it;
    // -1 when it must be made anew.
    qint64 heldSize() const;
    void makeAnew();
    void release();

    QString name_;
    QByteArray path_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
