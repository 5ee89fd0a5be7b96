/*
 * Turns an HL7 message into the parse text, writes it to the parse file in the program folder and
 * answers value lookups from an index of that text. Load parses a message containing "MSH|",
 * rewrites the parse file and indexes the text; a lookup that finds no index ready reads the parse
 * file from disk instead (ensureIndex). After each new index, indexed() refreshes the views of the
 * repeated and listed names and empties the caches of isListed and observationNames, which are
 * filled again on first use. A path such as "PID.5" or "OBR-2.4.1" is split at its first dot and
 * mapped by resolve to a section and key, and valueAt rebuilds a field from its components when no
 * whole entry exists.
 */
#include "app/hl7/Thl7.h"

#include "app/hl7/FileAccess.h"
#include "app/hl7/Hl7Text.h"
#include "app/hl7/ParseText.h"
#include "app/hl7/TextWriter.h"
#include "platform/core/CommaText.h"
#include "platform/core/Error.h"

namespace {

const QLatin1StringView kParseFileName("hl7.ini");
// scratch file of older versions of the parser; removed when found
const QLatin1StringView kLeftoverFileName("pMess");
constexpr QStringView kObservationSegment = u"OBX";
// Caps the numbered sections tried by GetValueList and observationNames and the number read by
// occurrenceNumber.
constexpr int kMaxOccurrences = 100;

bool containsItem(const std::vector<QStringView>& items, QStringView item)
{
    for (const QStringView candidate : items)
        if (candidate == item)
            return true;
    return false;
}

// Items are views into text; a trailing comma adds no empty item, so "PID,OBR-1,OBR-2," gives
// three items, ",," gives two empty ones and empty text gives none.
std::vector<QStringView> commaItems(QStringView text)
{
    std::vector<QStringView> items;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype comma = text.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            comma = text.size();
        items.push_back(text.sliced(start, comma - start));
        start = comma + 1;
    }
    return items;
}

void append(QVarLengthArray<QChar, 128>& buffer, QStringView text)
{
    buffer.append(text.data(), text.size());
}

QStringView viewOf(const QVarLengthArray<QChar, 128>& buffer)
{
    return QStringView(buffer.constData(), buffer.size());
}

// "OBX-<n>..." -> n, or 0
int occurrenceNumber(QStringView section, QStringView base)
{
    // "OBX-12" gives 12 and "obx-3" gives 3, since the base is compared ignoring ASCII case;
    // "OBX-7a" gives 7 because digits stop at the first other character; "OBX-" and "OBX-x" give
    // 0; and "OBX-250" gives 100, capped as soon as the number passes it, which also keeps n from
    // growing without bound.
    if (section.size() <= base.size() + 1 || !equalsIgnoreCase(section.first(base.size()), base) ||
        section[base.size()] != QLatin1Char('-'))
        return 0;
    int n = 0;
    for (qsizetype i = base.size() + 1; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + (c.unicode() - u'0');
        if (n > kMaxOccurrences)
            return kMaxOccurrences;
    }
    return n;
}

// A plain search of short texts.
bool containsText(QStringView text, QStringView part)
{
    // When part is longer than text, last is negative and nothing is compared; part must not be
    // empty because part[0] is read, and GetObservation returns before calling with an empty name.
    const qsizetype last = text.size() - part.size();
    for (qsizetype i = 0; i <= last; ++i)
        if (text[i] == part[0] && text.sliced(i, part.size()) == part)
            return true;
    return false;
}

} // namespace

// The folder gets a trailing "/" unless it is empty or already ends in one, so "app" gives
// "app/hl7.ini" while an empty folder gives the bare "hl7.ini".
THL7::THL7(const QString& programFolder)
    : folder_(programFolder.isEmpty() || programFolder.endsWith(QLatin1Char('/'))
                  ? programFolder
                  : programFolder + QLatin1Char('/')),
      parseFile_(folder_ + kParseFileName), parseFileWriter_(parseFile_)
{}

// With fromFile the source is a file name: a missing file or a folder leaves decoded empty, so an
// empty text is loaded, while an unreadable file throws KestrovaError out of Load. Otherwise the
// source is the message text itself, and its encoding stays default-constructed.
void THL7::Load(const QString& source, bool fromFile)
{
    DecodedText decoded;
    if (fromFile) {
        QByteArray bytes;
        if (readWholeFile(source, bytes))
            decoded = decodeText(bytes);
    } else {
        decoded.text = source;
    }
    Load(decoded);
}

void THL7::Load(const DecodedText& decoded)
{
    // The loaded flag is cleared first, so it stays false when this call returns early or throws.
    loaded_ = false;
    lines_.clear();
    pendingLines_.clear();
    linesPending_ = false;

    // Until the message is parsed the lines hold the text as read.
    pendingLines_ = decoded.text;
    linesPending_ = true;
    // Text without "MSH|" is not parsed: lines() then gives the text as read, while the index and
    // the parse file keep what they held before.
    if (!decoded.text.contains(QLatin1String("MSH|")))
        return;

    // A scratch file of older versions: nothing writes it any more, so
    // removing it once per parser is enough.
    if (!leftoverRemoved_) {
        removeFile(folder_ + kLeftoverFileName);
        leftoverRemoved_ = true;
    }
    // The old parse text goes first, so that a failure below leaves no
    // values of an earlier message behind; the parse file is replaced below,
    // or removed when that fails.
    indexReady_ = true;
    // Marking the index ready before emptying it also stops ensureIndex from reading the parse
    // file while it is being replaced, or after replace removed it on failure, so lookups then
    // return empty values.
    indexParseText(QString());

    ParseLayout layout;
    QString text = ParseMessage(decoded.text, &layout);
    writeParseFile(text, decoded.encoding);
    // pendingLines_ shares the parse text before the text moves into the index, so lines() later
    // splits the parse text rather than the message.
    pendingLines_ = text;
    // A complete layout holds the same sections and entries that build would find, which saves a
    // second pass; a segment name starting with "[" or holding "=" makes build read the text the
    // way any reader of the file would.
    if (layout.complete)
        index_.adopt(std::move(text), std::move(layout));
    else
        index_.build(std::move(text));
    // indexed() must follow every change of index_, because repeated_ and listed_ are views into
    // its text.
    indexed();
    loaded_ = true;
}

void THL7::writeParseFile(const QString& text, TextEncoding encoding)
{
    // The text is encoded in the message's own encoding; on failure replace removes the file and
    // throws KestrovaError, leaving Load with an empty index and loaded_ false.
    parseFileWriter_.replace(encodeText(text, encoding));
}

void THL7::splitPendingLines() const
{
    // Splitting waits for the first call of lines(); this const method changes lines_,
    // pendingLines_ and linesPending_, so const callers can trigger it.
    if (linesPending_) {
        lines_ = splitLines(pendingLines_);
        pendingLines_.clear();
        linesPending_ = false;
    }
}

// Callers may change the returned lines, but the next Load clears them.
QStringList& THL7::lines()
{
    splitPendingLines();
    return lines_;
}

const QStringList& THL7::lines() const
{
    splitPendingLines();
    return lines_;
}

const QString& THL7::parseText() const
{
    ensureIndex();
    return index_.text();
}

void THL7::ensureIndex() const
{
    if (indexReady_)
        return;
    // Set before reading, so a read that fails is not retried on every lookup.
    indexReady_ = true;
    // a parse file that cannot be read reads as empty
    QByteArray bytes;
    // A file that exists but cannot be read throws KestrovaError, caught here so the index ends up
    // empty, just as it does for a missing file.
    try {
        if (readWholeFile(parseFile_, bytes)) {
            indexParseText(decodeText(bytes).text);
            return;
        }
    } catch (const KestrovaError&) {
    }
    indexParseText(QString());
}

void THL7::indexParseText(QString text) const
{
    index_.build(std::move(text));
    indexed();
}

void THL7::indexed() const
{
    // SegmentMult and SegmentList of the [Message] section, such as "OBR," and
    // "MSH,PID,OBR-1,OBR-2,"; absent values give empty lists.
    repeated_ = commaItems(index_.messageValue(u"SegmentMult"));
    listed_ = commaItems(index_.messageValue(u"SegmentList"));
    listedSlots_.clear();
    observations_.clear();
    observationsReady_ = false;
}

bool THL7::isRepeated(QStringView name) const
{
    // The comparison is exact, against names as written in SegmentMult.
    return containsItem(repeated_, name);
}

bool THL7::isListed(QStringView section) const
{
    // The table is built on the first call after indexed() emptied it; its capacity is a power of
    // two, at least 16 and at least twice the names, so an empty slot (-1) always ends a probe.
    // Names are compared ignoring ASCII case, so "obr-2" finds "OBR-2".
    if (listedSlots_.empty()) {
        size_t capacity = 16;
        while (capacity < listed_.size() * 2)
            capacity *= 2;
        listedSlots_.assign(capacity, -1);
        for (int i = 0; i < int(listed_.size()); ++i) {
            size_t slot = hashIgnoreCase(listed_[size_t(i)]) & (capacity - 1);
            while (listedSlots_[slot] >= 0)
                slot = (slot + 1) & (capacity - 1);
            listedSlots_[slot] = i;
        }
    }
    const size_t mask = listedSlots_.size() - 1;
    size_t slot = hashIgnoreCase(section) & mask;
    while (listedSlots_[slot] >= 0) {
        if (equalsIgnoreCase(listed_[size_t(listedSlots_[slot])], section))
            return true;
        slot = (slot + 1) & mask;
    }
    return false;
}

// The caller owns both buffers because the returned key, and the section name looked up, may be
// views into them.
THL7::Resolved THL7::resolve(QStringView segment, QStringView rest, TextBuffer& sectionBuffer,
                             TextBuffer& keyBuffer) const
{
    // A bare name of a repeated segment addresses its first occurrence.
    QStringView section = segment;
    // A repeated "OBR" becomes section "OBR-1".
    if (isRepeated(segment)) {
        sectionBuffer.clear();
        append(sectionBuffer, segment);
        append(sectionBuffer, u"-1");
        section = viewOf(sectionBuffer);
    }
    // Keys use the bare name; a numbered name of a segment that occurs once
    // reads that one segment.
    const qsizetype dash = findChar(section, 0, u'-');
    // Fast path: when the name has no number and rest follows it in the same text, as with a path
    // "PID.3" split by valueOfPath, the key "PID.3" is one view over both parts, with no copy.
    if (dash < 0 && section.data() + section.size() == rest.data())
        return Resolved{index_.section(section),
                        QStringView(section.data(), section.size() + rest.size())};
    keyBuffer.clear();
    // With a dash, the key uses the base before it: "OBR-2.4.1" reads key "OBR.4.1" in section
    // OBR-2 when OBR is repeated, and "PID-1.3" reads "PID.3" in section PID when PID occurs once,
    // so any number reads that one segment.
    if (dash >= 0) {
        const QStringView base = section.first(dash);
        append(keyBuffer, base);
        if (!isRepeated(base))
            section = base;
    } else {
        append(keyBuffer, section);
    }
    append(keyBuffer, rest);
    return Resolved{index_.section(section), viewOf(keyBuffer)};
}

QString THL7::valueAt(const Resolved& where) const
{
    if (where.section == ParseFileIndex::kNoSection)
        return {};
    // A whole entry that is present but empty also falls through to the components.
    const QStringView value = index_.value(where.section, where.key);
    if (!value.isEmpty())
        return value.toString();
    // rebuilt from the components key.1 to key.50, without trailing "^"
    std::array<QStringView, ParseFileIndex::kMaxComponents + 1> parts;
    index_.components(where.section, where.key, parts);
    // The last non-empty component bounds the join so trailing empty ones add no "^", while
    // missing middle ones give empty parts: PID.5.1=DOE and PID.5.3=M give "DOE^^M".
    int last = 0;
    for (int i = 1; i <= ParseFileIndex::kMaxComponents; ++i)
        if (!parts[size_t(i)].isEmpty())
            last = i;
    QString rebuilt;
    for (int i = 1; i <= last; ++i) {
        if (i > 1)
            rebuilt.append(QLatin1Char('^'));
        rebuilt.append(parts[size_t(i)]);
    }
    while (rebuilt.endsWith(QLatin1Char('^')))
        rebuilt.chop(1);
    return rebuilt;
}

QString THL7::lookup(QStringView segment, QStringView rest) const
{
    // These buffers outlive resolve's result here, as the views it returns require.
    TextBuffer sectionBuffer;
    TextBuffer keyBuffer;
    return valueAt(resolve(segment, rest, sectionBuffer, keyBuffer));
}

QString THL7::GetValue(const QString& path) const
{
    ensureIndex();
    return valueOfPath(path);
}

QString THL7::valueOfPath(QStringView path) const
{
    // The dot stays at the front of rest, so "PID.5.1" becomes "PID" and ".5.1"; a path without a
    // dot gives an empty value.
    const qsizetype dot = findChar(path, 0, u'.');
    if (dot < 0)
        return {};
    return lookup(path.first(dot), path.sliced(dot));
}

QString THL7::GetValues(const QString& paths, const QString& separator) const
{
    ensureIndex();
    QString result;
    bool first = true;
    // The separator also goes around empty values, so the result keeps one position per path.
    forEachCommaItem(paths, [&](QStringView path) {
        if (!first)
            result.append(separator);
        first = false;
        result.append(valueOfPath(path));
    });
    return result;
}

QString THL7::GetValueList(const QString& path) const
{
    ensureIndex();
    QString result;
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    // Numbered sections of the upper-cased segment are tried from 1 while SegmentList lists them:
    // for "obx.5" with OBX-1 to OBX-3, the values of OBX-1.5, OBX-2.5 and OBX-3.5 are added
    // through appendQuotedItem. The first unlisted number ends the loop, and if nothing was added
    // the single value of the path is used.
    if (dot >= 0) {
        const QString segment = asciiUpper(QStringView(path).first(dot));
        const QStringView rest = QStringView(path).sliced(dot);
        TextBuffer numbered;
        for (int n = 1; n <= kMaxOccurrences; ++n) {
            numbered.clear();
            append(numbered, segment);
            numbered.append(QLatin1Char('-'));
            QChar digits[24];
            numbered.append(digits, TextWriter::number(digits, n) - digits);
            if (!isListed(viewOf(numbered)))
                break;
            appendQuotedItem(result, lookup(viewOf(numbered), rest));
        }
    }
    if (result.isEmpty())
        appendQuotedItem(result, GetValue(path));
    return result;
}

const std::vector<THL7::ObservationName>& THL7::observationNames() const
{
    if (observationsReady_)
        return observations_;
    observationsReady_ = true;
    // the highest n of a section "OBX-n..." (at most 100)
    int lastNumbered = 0;
    // lastNumbered lets a gap in the numbered sections be skipped rather than end the search, up
    // to the highest OBX-n present.
    for (int i = 0; i < index_.sectionCount(); ++i)
        lastNumbered =
            std::max(lastNumbered, occurrenceNumber(index_.sectionName(i), kObservationSegment));
    // The name parts of OBX-1 to OBX-100 in search order, each segment once:
    // a segment that occurs once answers for every n, and sections that do
    // not exist give empty names that match nothing.
    TextBuffer segment;
    TextBuffer sectionBuffer;
    TextBuffer keyBuffer;
    // Starting below kNoSection ensures the first n is never taken for a repeat.
    int previousSection = ParseFileIndex::kNoSection - 1;
    for (int n = 1; n <= kMaxOccurrences; ++n) {
        segment.clear();
        append(segment, kObservationSegment);
        segment.append(QLatin1Char('-'));
        QChar digits[24];
        segment.append(digits, TextWriter::number(digits, n) - digits);
        const Resolved nameAt = resolve(viewOf(segment), u".3.2", sectionBuffer, keyBuffer);
        // The same section as the last n means OBX occurs once: resolve maps every OBX-n to
        // section OBX, so the list holds only n = 1.
        if (nameAt.section == previousSection)
            break;
        if (nameAt.section == ParseFileIndex::kNoSection) {
            if (n > lastNumbered)
                break;
            continue;
        }
        previousSection = nameAt.section;
        // The name is the value of OBX.3.2, rebuilt from components like any lookup.
        observations_.push_back(ObservationName{n, valueAt(nameAt)});
    }
    return observations_;
}

QString THL7::GetObservation(const QString& name) const
{
    ensureIndex();
    const QString wanted = asciiUpper(name);
    if (wanted.isEmpty())
        return {};
    // The first observation whose name contains the upper-cased text as written wins, in order of
    // n; its OBX-n.5 is resolved like any path, so a single OBX reads OBX.5.
    for (const ObservationName& candidate : observationNames()) {
        if (containsText(candidate.name, wanted)) {
            QString segment = kObservationSegment.toString() + QLatin1Char('-');
            appendNumber(segment, candidate.occurrence);
            return lookup(segment, u".5");
        }
    }
    return {};
}
