#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// A profile file in the Windows manner: "[section]" lines, then "key=value"
// lines. Sections and keys compare without regard to case; a value read
// loses its surrounding blanks and one pair of surrounding double quotes; a
// missing file reads as empty. Lines that are neither are kept as they are.
// Files are written back with CR LF line ends.
class IniFile
{
public:
    // Loads the file; a missing file gives an empty profile. The file name
    // is matched without regard to case within its folder.
    explicit IniFile(const QString& path);

    QString value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;
    QStringList sectionLines(const QString& section) const; // "key=value", as stored

    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);

    // Writes the profile back; throws KestrovaError when the file cannot be
    // written.
    void save() const;

    const QString& path() const { return path_; }

private:
    struct Line
    {
        QString key;   // empty for a line kept verbatim
        QString value; // raw text after "=" (or the whole verbatim line)
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
    };

    const Section* find(const QString& section) const;
    Section* find(const QString& section);

    QString path_;
    QList<Section> sections_; // the first may be nameless: lines before any section
};

// The operations of IniAccess on one file: the file is read, one operation
// is carried out, and the file is written back when it changed.
enum class IniOperation
{
    ReadValue = 0,
    WriteValue = 1,
    DeleteKey = 2,
    DeleteSection = 3,
    SectionExists = 4,
    KeyExists = 5,
    SectionLines = 6,
    SectionNames = 7,
    KeyNames = 8,
};

// Returns the result of the operation: text for 0, 6, 7, 8 (lines joined
// with "\n"), a flag for 4 and 5, nothing for the writing operations.
QVariant IniAccess(const QString& path, const QString& section, const QString& key, int operation,
                   const QString& value = QString());
