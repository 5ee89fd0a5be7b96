/*
 * Turns an HL7 message into an INI-like text. Each segment line becomes a [section] of
 * "NAME.field=value" and "NAME.field.component=value" entries, ending with COUNT, the highest
 * filled field number. A closing [Message] section lists the sections and the names that repeat.
 * ParseMessage makes two passes: the first counts names so that repeated segments can be numbered,
 * and the second writes each section through ParseSegment.
 */
#include "import/hl7/ParseText.h"

#include "import/hl7/TextLines.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace {

constexpr QChar kFieldSeparator = u'|';
constexpr QChar kComponentSeparator = u'^';

struct SegmentLine
{
    QStringView text;
    QString name; // the section's base name, from the line itself
};

// Takes the text before the first '|', trimmed and ASCII upper-cased; a line without '|' gives its
// whole trimmed text.
QString nameBeforeSeparator(QStringView line)
{
    const qsizetype bar = line.indexOf(kFieldSeparator);
    return asciiUpper(trimmedView(bar < 0 ? line : line.first(bar)));
}

// "^~" marks the encoding-characters field, which stays whole.
bool hasComponents(QStringView field)
{
    return field.contains(kComponentSeparator) && !field.contains(QLatin1String("^~"));
}

void appendEntry(QString& out, QStringView prefix, qsizetype field, QStringView value)
{
    out.append(prefix);
    appendNumber(out, field);
    out.append(QLatin1Char('='));
    out.append(value);
    out.append(kLineEnd);
}

} // namespace

QString SegmentName(QStringView line)
{
    return nameBeforeSeparator(line);
}

void ParseSegment(QStringView line, QStringView name, QString& out)
{
    // In MSH and H the character after the name is the field separator itself, so numbers shift by
    // one. In "MSH|^~\&|APP" the name is MSH.1, "^~\&" is MSH.2 and APP is MSH.3; in PID lines the
    // name is PID.0.
    const qsizetype offset = (name == QLatin1String("MSH") || name == QLatin1String("H")) ? 1 : 0;
    QString prefix;
    prefix.reserve(name.size() + 1);
    prefix.append(name);
    prefix.append(QLatin1Char('.'));

    qsizetype lastFilled = offset;
    qsizetype index = 0;
    qsizetype start = 0;
    const qsizetype size = line.size();
    // The `<=` also visits the piece after the last '|'. A trailing '|' therefore gives one more,
    // empty field, which writes nothing.
    while (start <= size) {
        qsizetype stop = line.indexOf(kFieldSeparator, start);
        if (stop < 0)
            stop = size;
        const QStringView field = line.sliced(start, stop - start);
        const qsizetype number = index + offset;
        // Blank fields write nothing but keep their number, so numbers follow the '|' positions.
        if (!isBlank(field)) {
            lastFilled = number;
            if (hasComponents(field)) {
                qsizetype component = 1;
                qsizetype from = 0;
                // Components are numbered from 1; blank ones are skipped but still counted, so
                // "A^^C" gives .1=A and .3=C.
                while (from <= field.size()) {
                    qsizetype to = field.indexOf(kComponentSeparator, from);
                    if (to < 0)
                        to = field.size();
                    const QStringView part = field.sliced(from, to - from);
                    if (!isBlank(part)) {
                        out.append(prefix);
                        appendNumber(out, number);
                        out.append(QLatin1Char('.'));
                        appendNumber(out, component);
                        out.append(QLatin1Char('='));
                        out.append(part);
                        out.append(kLineEnd);
                    }
                    ++component;
                    from = to + 1;
                }
            } else {
                appendEntry(out, prefix, number, field);
            }
        }
        ++index;
        start = stop + 1;
    }
    out.append(QLatin1String("COUNT="));
    appendNumber(out, lastFilled);
    out.append(kLineEnd);
}

QString ParseMessage(QStringView message)
{
    // Block framing (a vertical tab before the first segment) and anything
    // else blank before it is not part of the first segment's name field.
    qsizetype first = 0;
    while (first < message.size() && isBlankChar(message[first]))
        ++first;
    message = message.sliced(first);

    QList<SegmentLine> lines;
    // Reserves room for about one segment per 40 characters of message.
    lines.reserve(message.size() / 40 + 4);

    // First pass: count the names. A line without a field separator counts
    // under the name of the line before it.
    QHash<QString, qsizetype> occurrences;
    QList<QString> repeated; // in the order of their second occurrence
    QString previous;
    forEachLine(message, [&](QStringView line) {
        if (isBlank(line))
            return;
        QString name = nameBeforeSeparator(line);
        // A line without '|' counts under the name counted for the line before it. That name is
        // carried on, so several such lines in a row all count under the same segment.
        const QString counted = line.contains(kFieldSeparator) ? name : previous;
        qsizetype& count = occurrences[counted];
        // A name is appended exactly when its count reaches 2, so each repeated name appears once
        // in `repeated`.
        if (++count == 2)
            repeated.append(counted);
        previous = counted;
        lines.append(SegmentLine{line, std::move(name)});
    });
    const QSet<QString> repeatedSet(repeated.cbegin(), repeated.cend());

    QString out;
    out.reserve(message.size() * 2 + lines.size() * 48 + 64);
    QString segmentList;
    QSet<QString> listed;
    QHash<QString, qsizetype> counters;

    // Second pass: one section per line.
    for (const SegmentLine& line : std::as_const(lines)) {
        QString section = line.name;
        // Repeated names get a running number per name: two OBX lines become [OBX-1] and [OBX-2].
        // A name seen once keeps its plain section name.
        if (repeatedSet.contains(line.name)) {
            section.append(QLatin1Char('-'));
            appendNumber(section, ++counters[line.name]);
        }
        out.append(QLatin1Char('['));
        out.append(section);
        out.append(QLatin1Char(']'));
        out.append(kLineEnd);
        // Entries use the base name, so keys read "OBX.5" even inside [OBX-2].
        ParseSegment(line.text, line.name, out);
        out.append(kLineEnd);
        // `listed` keeps each section name once in SegmentList, which ends with a comma.
        if (!listed.contains(section)) {
            segmentList.append(section);
            segmentList.append(QLatin1Char(','));
            listed.insert(section);
        }
    }

    out.append(QLatin1String("[Message]"));
    out.append(kLineEnd);
    out.append(QLatin1String("SegmentList="));
    out.append(segmentList);
    out.append(kLineEnd);
    // SegmentMult lists the repeated names, followed by one "NAME=total" line each, with the
    // totals from the first pass.
    out.append(QLatin1String("SegmentMult="));
    for (const QString& name : std::as_const(repeated)) {
        out.append(name);
        out.append(QLatin1Char(','));
    }
    out.append(kLineEnd);
    for (const QString& name : std::as_const(repeated)) {
        out.append(name);
        out.append(QLatin1Char('='));
        appendNumber(out, occurrences.value(name));
        out.append(kLineEnd);
    }
    return out;
}
