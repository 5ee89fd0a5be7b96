#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The folder that keeps a copy of every order file the import has handled
// (import/orders below the program folder), byte for byte, readable by the
// program's user alone (mode 600). A copy never replaces another:
// a name already taken gets a numbered suffix (ORDER.HL7, ORDER_1.HL7,
// ORDER_2.HL7, ...). Names compare without regard to case, as the
// program's file names do. One folder run at a time writes here.
class OrderArchive
{
public:
    // Reads the names in the folder and removes the temporary file a run
    // that was stopped may have left.
    explicit OrderArchive(const QString& folder);

    const QString& folder() const { return folder_; }

    // Keeps a name from being handed out (a copy promised but not written).
    void reserve(const QString& name);

    // The name itself when it is free, else the first free numbered name;
    // the name returned is taken from then on.
    QString takeFreeName(const QString& name);

    // Stores the bytes under the name, durably: the copy is written under a
    // temporary name and flushed, linked to its name, and the folder is
    // flushed, so a crash leaves either the whole copy or none. A file
    // already there with the same bytes counts as stored (a run stopped
    // after storing it); one with other bytes is kept and a free name is
    // used instead. Returns the name used; throws KestrovaError with the
    // reason when the copy cannot be made.
    QString store(const QString& name, const QByteArray& bytes);

    // True when the copy of that name holds exactly these bytes.
    bool holds(const QString& name, const QByteArray& bytes) const;

private:
    bool taken(const QString& name) const;
    // The bytes under the temporary name, flushed; errors name the copy.
    void writeTemporary(const QString& name, const QByteArray& bytes) const;

    QString folder_;
    QString temporary_;
    QSet<QString> taken_; // lower-case
};
