#pragma once

#include "app/hl7/ParseLayout.h"

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

// Reads an INI-style text the way the parser's lookups read the parse file,
// once, so that each lookup needs no further pass over the text.
//
// A line that starts with "[" and ends with "]" opens a section named by the
// text between them; any other line holding "=" is an entry of the section
// above it: the key is the text before the first "=", the value the rest of
// the line as written. Sections and keys are found without regard to ASCII
// letter case; when a name occurs twice, the first one counts (the first
// section of that name, the first entry of that key in it). Lines before the
// first section and lines without "=" mean nothing.
class ParseFileIndex
{
public:
    static constexpr int kNoSection = -1;
    static constexpr int kMaxComponents = 50;

    ParseFileIndex() = default;
    ParseFileIndex(const ParseFileIndex&) = delete;
    ParseFileIndex& operator=(const ParseFileIndex&) = delete;

    // Indexes the text; the index keeps its own reference to it.
    void build(QString text);
    // Takes a text with the layout recorded while it was written.
    void adopt(QString text, ParseLayout layout);
    void clear();
    const QString& text() const { return text_; }

    // The first section of that name, or kNoSection.
    int section(QStringView name) const;
    // The value of the first entry with that key in the section; a null view
    // when the section or key is absent.
    QStringView value(int section, QStringView key) const;
    // The values of the entries key.1 to key.50 of the section (index 1 to
    // 50; index 0 unused), each empty when absent.
    void components(int section, QStringView key,
                    std::array<QStringView, kMaxComponents + 1>& out) const;
    // The value of an entry of the section named "Message".
    QStringView messageValue(QStringView key) const;

    int sectionCount() const { return int(sections_.size()); }
    QStringView sectionName(int section) const;

private:
    using Span = TextSpan;
    using Entry = ParseEntry;
    using Section = ParseSection;

    QStringView view(Span span) const { return QStringView(text_).sliced(span.pos, span.len); }
    void buildSectionTable();

    QString text_;
    std::vector<Entry> entries_;
    std::vector<Section> sections_;
    // open addressing over section numbers, first section of each name
    std::vector<int> slots_;
};

// The ASCII-case-insensitive hash used for names.
size_t hashIgnoreCase(QStringView text);
