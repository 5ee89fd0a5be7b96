#include "app/hl7/ParseText.h"

#include "app/hl7/Hl7Text.h"
#include "app/hl7/NameTable.h"
#include "app/hl7/TextWriter.h"

#include <QVarLengthArray>
#include <vector>

namespace {

constexpr char16_t kFieldSeparator = u'|';
constexpr char16_t kComponentSeparator = u'^';

// Room for one entry line besides its key prefix and value: a component
// number of at most 20 digits, ".", "=" and the line end.
constexpr qsizetype kEntryOverhead = 24;

struct SegmentLine
{
    QStringView text;
    int name; // number of the name in the name table
};

// The trimmed, upper-cased text before the first field separator; a view of
// the line itself when it is upper case already, else a copy kept in store.
QStringView segmentName(QStringView line, std::vector<QString>& store, bool* hasSeparator)
{
    const qsizetype bar = findChar(line, 0, kFieldSeparator);
    *hasSeparator = bar >= 0;
    const QStringView name = trimmedView(bar < 0 ? line : line.first(bar));
    for (const QChar c : name) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z') {
            store.push_back(asciiUpper(name));
            return store.back();
        }
    }
    return name;
}

// A name that a reader of the parse text sees as written: not taken for a
// section header and with no "=" inside its keys.
bool isPlainName(QStringView name)
{
    return !(name.startsWith(u'[') || findChar(name, 0, u'=') >= 0);
}

// Writes one entry line: prefix, optionally "." and a component number,
// "=", the value and the line end.
inline __attribute__((always_inline)) void writeEntry(TextWriter& out, QStringView prefix,
                                                      qsizetype component, QStringView value,
                                                      std::vector<ParseEntry>* entries)
{
    const qsizetype keyPos = out.used();
    QChar* const begin = out.claim(prefix.size() + value.size() + kEntryOverhead);
    QChar* p = TextWriter::copy(begin, prefix);
    if (component > 0) {
        *p++ = QLatin1Char('.');
        p = TextWriter::number(p, component);
    }
    const qsizetype keyLen = p - begin;
    *p++ = QLatin1Char('=');
    p = TextWriter::copy(p, value);
    *p++ = QLatin1Char('\r');
    *p++ = QLatin1Char('\n');
    out.commit(p);
    if (entries)
        entries->push_back(
            ParseEntry{TextSpan{keyPos, keyLen}, TextSpan{keyPos + keyLen + 1, value.size()}});
}

// A line "key=number" of the closing section.
void writeCount(TextWriter& out, QStringView key, qsizetype number,
                std::vector<ParseEntry>* entries)
{
    QChar digits[24];
    const QStringView value(digits, TextWriter::number(digits, number) - digits);
    writeEntry(out, key, 0, value, entries);
}

void writeHeader(TextWriter& out, QStringView section, ParseLayout* layout)
{
    if (layout) {
        if (!layout->sections.empty())
            layout->sections.back().endEntry = qsizetype(layout->entries.size());
        layout->sections.push_back(ParseSection{TextSpan{out.used() + 1, section.size()},
                                                qsizetype(layout->entries.size()),
                                                qsizetype(layout->entries.size())});
    }
    out.put(u'[');
    out.put(section);
    out.put("]\r\n");
}

} // namespace

QString SegmentName(QStringView line)
{
    std::vector<QString> store;
    bool hasSeparator = false;
    return segmentName(line, store, &hasSeparator).toString();
}

void ParseSegment(QStringView line, QStringView name, TextWriter& out,
                  std::vector<ParseEntry>* entries)
{
    const qsizetype offset = (name == u"MSH" || name == u"H") ? 1 : 0;
    // the key prefix: name "." field number
    QVarLengthArray<QChar, 64> prefix;
    prefix.resize(name.size() + 24);
    QChar* const numberAt = TextWriter::copy(prefix.data(), name);
    *numberAt = QLatin1Char('.');

    const char16_t* const text = reinterpret_cast<const char16_t*>(line.data());
    const qsizetype size = line.size();
    qsizetype lastFilled = offset;
    qsizetype number = offset;
    qsizetype fieldStart = 0;
    // component separators of the field (kept between calls: clearing a
    // vector keeps its room)
    thread_local std::vector<qsizetype> carets;
    carets.clear();
    bool encodingCharacters = false; // the field holds "^~"

    // The field from fieldStart to stop is complete: its entries.
    auto endField = [&](qsizetype stop) {
        const QStringView field = line.sliced(fieldStart, stop - fieldStart);
        if (!isBlank(field)) {
            lastFilled = number;
            const QChar* prefixEnd = TextWriter::number(numberAt + 1, number);
            const QStringView key(prefix.data(), prefixEnd - prefix.data());
            if (!carets.empty() && !encodingCharacters) {
                qsizetype from = fieldStart;
                qsizetype component = 1;
                for (const qsizetype caret : carets) {
                    const QStringView part = line.sliced(from, caret - from);
                    if (!isBlank(part))
                        writeEntry(out, key, component, part, entries);
                    from = caret + 1;
                    ++component;
                }
                const QStringView part = line.sliced(from, stop - from);
                if (!isBlank(part))
                    writeEntry(out, key, component, part, entries);
            } else {
                writeEntry(out, key, 0, field, entries);
            }
        }
        carets.clear();
        encodingCharacters = false;
        fieldStart = stop + 1;
        ++number;
    };
    auto separatorAt = [&](qsizetype i) {
        if (text[i] == kFieldSeparator) {
            endField(i);
        } else {
            carets.push_back(i);
            if (i + 1 < size && text[i + 1] == u'~')
                encodingCharacters = true;
        }
    };

    // Both separators are found eight characters at a time where the
    // processor allows it.
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i bar = _mm_set1_epi16(static_cast<short>(kFieldSeparator));
    const __m128i caret = _mm_set1_epi16(static_cast<short>(kComponentSeparator));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, bar),
                                                                _mm_cmpeq_epi16(chunk, caret)))) &
                        0x5555u; // one bit per character
        while (mask != 0) {
            separatorAt(i + (__builtin_ctz(mask) >> 1));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i)
        if (text[i] == kFieldSeparator || text[i] == kComponentSeparator)
            separatorAt(i);
    endField(size);
    writeCount(out, u"COUNT", lastFilled, entries);
}

QString ParseMessage(QStringView message, ParseLayout* layout)
{
    // Block framing (a vertical tab before the first segment) and anything
    // else blank before it is not part of the first segment's name field.
    qsizetype first = 0;
    while (first < message.size() && isBlankChar(message[first]))
        ++first;
    message = message.sliced(first);

    std::vector<QString> store; // names that needed a copy
    store.reserve(size_t(message.size() / 8 + 4));
    NameTable names;
    std::vector<SegmentLine> lines;
    lines.reserve(size_t(message.size() / 40 + 4));

    // First pass: count the names. A line without a field separator counts
    // under the name of the line before it.
    std::vector<qsizetype> occurrences;
    std::vector<int> repeated; // in the order of their second occurrence
    int previous = names.add(QStringView(u""));
    occurrences.push_back(0);
    forEachLine(message, [&](QStringView line) {
        if (isBlank(line))
            return;
        bool hasSeparator = false;
        const int name = names.add(segmentName(line, store, &hasSeparator));
        if (name >= int(occurrences.size()))
            occurrences.resize(size_t(name) + 1, 0);
        const int counted = hasSeparator ? name : previous;
        if (++occurrences[size_t(counted)] == 2)
            repeated.push_back(counted);
        previous = counted;
        lines.push_back(SegmentLine{line, name});
    });
    std::vector<bool> isRepeated(size_t(names.size()), false);
    for (const int name : repeated)
        isRepeated[size_t(name)] = true;
    if (layout) {
        layout->complete = true;
        for (int i = 0; i < names.size(); ++i)
            layout->complete = layout->complete && isPlainName(names.name(i));
        layout->entries.reserve(size_t(message.size() / 8 + 16));
        layout->sections.reserve(lines.size() + 1);
    }
    std::vector<ParseEntry>* entries = layout ? &layout->entries : nullptr;

    TextWriter out(message.size() * 3 + qsizetype(lines.size()) * 32 + 256);
    TextWriter segmentList(qsizetype(lines.size()) * 8 + 16);
    NameTable listed;
    std::vector<qsizetype> counters(size_t(names.size()), 0);

    // Second pass: one section per line.
    for (const SegmentLine& line : lines) {
        const QStringView name = names.name(line.name);
        QStringView section = name;
        if (isRepeated[size_t(line.name)]) {
            QString numbered;
            numbered.reserve(name.size() + 4);
            numbered.append(name);
            numbered.append(QLatin1Char('-'));
            appendNumber(numbered, ++counters[size_t(line.name)]);
            store.push_back(std::move(numbered));
            section = store.back();
        }
        writeHeader(out, section, layout);
        ParseSegment(line.text, name, out, entries);
        out.put("\r\n");
        const int before = listed.size();
        if (listed.add(section) == before) {
            segmentList.put(section);
            segmentList.put(u',');
        }
    }

    writeHeader(out, u"Message", layout);
    writeEntry(out, u"SegmentList", 0, segmentList.finish(), entries);
    TextWriter multiple(qsizetype(repeated.size()) * 8 + 16);
    for (const int name : repeated) {
        multiple.put(names.name(name));
        multiple.put(u',');
    }
    writeEntry(out, u"SegmentMult", 0, multiple.finish(), entries);
    for (const int name : repeated)
        writeCount(out, names.name(name), occurrences[size_t(name)], entries);
    if (layout && !layout->sections.empty())
        layout->sections.back().endEntry = qsizetype(layout->entries.size());
    return out.finish();
}
