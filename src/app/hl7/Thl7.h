#pragma once

#include "app/hl7/FileAccess.h"
#include "app/hl7/ParseFileIndex.h"
#include "platform/core/TextDecoding.h"

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <vector>

// The HL7 version 2 message parser of the order import.
//
// Load takes a message (as text or from a file). When the text holds "MSH|"
// anywhere it is an HL7 message: it is turned into the parse text (see
// ParseText.h), which replaces the lines and is written to the parse file
// "hl7.ini" in the program folder, with carriage return and line feed line
// ends. Lookups then answer by path:
//
//   PID.5.2     component 2 of field 5 of the PID segment
//   PID.5       field 5, rebuilt as DOE^JOHN^M when it has components
//   OBR-2.4.1   the second OBR segment (or the only one when OBR occurs once)
//   OBR.4.1     the first OBR segment when OBR repeats
//
// Every lookup answers exactly as reading the parse file would; the parser
// keeps the parse text in memory so that no lookup reads the disk. Until the
// first HL7 message of this instance, lookups read the parse file left by an
// earlier run. Anything absent gives an empty text.
//
// Texts are 8-bit: a file is read as UTF-8 when it is valid UTF-8 and as
// Latin-1 otherwise, and the parse file is written in the same encoding.
class THL7
{
public:
    // programFolder: where the parse file lies (a trailing "/" is added when
    // missing). Fixed for the life of the parser.
    explicit THL7(const QString& programFolder);

    THL7(const THL7&) = delete;
    THL7& operator=(const THL7&) = delete;

    // Reads a message: source is the text itself, or with fromFile the name
    // of a file to read (a missing file reads as empty). Sets Loaded.
    // Throws KestrovaError when an existing file cannot be read or the
    // parse file cannot be written; lookups then give empty.
    void Load(const QString& source, bool fromFile);
    // The same for a text already read from a file (the parse file is
    // written in the file's encoding).
    void Load(const DecodedText& text);

    // True when the last Load found an HL7 message.
    bool Loaded() const { return loaded_; }

    // The value at a path, or empty.
    QString GetValue(const QString& path) const;
    // The values of a comma list of paths, joined by the separator (also
    // around empty values).
    QString GetValues(const QString& paths, const QString& separator) const;
    // One value per occurrence of the path's segment, as a comma list of
    // quoted values with a trailing comma: "CBC","GLU",
    // One quoted value when the segment occurs once or not at all.
    QString GetValueList(const QString& path) const;
    // OBX-5 of the first OBX segment whose OBX-3.2 contains the name
    // (upper-cased; the search itself compares letter case), or empty.
    QString GetObservation(const QString& name) const;

    // After an HL7 Load the lines of the parse text; after any other Load the
    // lines of the text as read. The caller may reuse the list as it likes;
    // lookups never read it.
    QStringList& lines();
    const QStringList& lines() const;

    // The parse text of the last HL7 message (what the parse file holds).
    const QString& parseText() const;

    QString parseFileName() const { return parseFile_; }
    const QString& programFolder() const { return folder_; }

private:
    using TextBuffer = QVarLengthArray<QChar, 128>;
    struct Resolved
    {
        int section = ParseFileIndex::kNoSection;
        QStringView key; // in the caller's buffer
    };

    void splitPendingLines() const;
    void ensureIndex() const;
    void indexParseText(QString text) const;
    void writeParseFile(const QString& text, TextEncoding encoding);
    Resolved resolve(QStringView segment, QStringView rest, TextBuffer& sectionBuffer,
                     TextBuffer& keyBuffer) const;
    QString valueAt(const Resolved& where) const;
    QString lookup(QStringView segment, QStringView rest) const;
    QString valueOfPath(QStringView path) const;
    bool isRepeated(QStringView name) const;
    bool isListed(QStringView section) const;
    struct ObservationName
    {
        int occurrence; // n of OBX-n
        QString name;   // its OBX-3.2
    };
    const std::vector<ObservationName>& observationNames() const;
    void indexed() const;

    QString folder_;
    QString parseFile_;
    RewrittenFile parseFileWriter_; // kept open from one message to the next
    bool loaded_ = false;
    bool leftoverRemoved_ = false;

    // the lines, split from pendingLines_ when first asked for
    mutable QStringList lines_;
    mutable QString pendingLines_;
    mutable bool linesPending_ = false;

    // the parse text with its index; read from the parse file on first use
    // when this instance has not parsed a message yet
    mutable ParseFileIndex index_;
    mutable bool indexReady_ = false;
    mutable std::vector<QStringView> repeated_; // SegmentMult items
    mutable std::vector<QStringView> listed_;   // SegmentList items
    mutable std::vector<int> listedSlots_;      // hash of listed_
    mutable std::vector<ObservationName> observations_;
    mutable bool observationsReady_ = false;
};
