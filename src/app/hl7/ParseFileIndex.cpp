/*
 * Records the section and entry spans of a parse text, either by reading its lines (build) or by
 * taking the spans ParseMessage recorded (adopt), then hashes section names into an open
 * addressing table. Spans are offsets into text_, so the views handed out stay valid only while
 * the index keeps that text and is not rebuilt or cleared. A lookup finds the section through the
 * table, then scans only that section's own range of entries.
 */
#include "app/hl7/ParseFileIndex.h"

#include "app/hl7/Hl7Text.h"

size_t hashIgnoreCase(QStringView text)
{
    // Each character is upper-cased before mixing, so names that equalsIgnoreCase finds equal also
    // hash alike, which the probing in buildSectionTable and section relies on.
    size_t h = 1469598103934665603ull;
    for (const QChar c : text) {
        h ^= asciiUpper(c.unicode());
        h *= 1099511628211ull;
    }
    return h;
}

void ParseFileIndex::clear()
{
    text_.clear();
    entries_.clear();
    sections_.clear();
    slots_.clear();
}

void ParseFileIndex::build(QString text)
{
    clear();
    text_ = std::move(text);
    const QStringView all(text_);
    const QChar* base = all.data();
    entries_.reserve(size_t(all.size() / 16));
    forEachLine(all, [&](QStringView line) {
        // Offsets count from the start of text_, because each line is a view into it.
        const qsizetype pos = line.data() - base;
        if (line.size() >= 2 && line.front() == QLatin1Char('[') &&
            line.back() == QLatin1Char(']')) {
            if (!sections_.empty())
                sections_.back().endEntry = qsizetype(entries_.size());
            // Each header closes the range of the section before it; "[PID]" at offset p gives the
            // name span p+1 with length 3 and an empty entry range that grows as entries follow.
            sections_.push_back(Section{Span{pos + 1, line.size() - 2}, qsizetype(entries_.size()),
                                        qsizetype(entries_.size())});
            return;
        }
        if (sections_.empty())
            return;
        // Only the first "=" splits, so "PID.3=a=b" has key "PID.3" and value "a=b", and a line
        // "=x" has an empty key.
        const qsizetype eq = findChar(line, 0, u'=');
        if (eq < 0)
            return;
        entries_.push_back(Entry{Span{pos, eq}, Span{pos + eq + 1, line.size() - eq - 1}});
    });
    if (!sections_.empty())
        sections_.back().endEntry = qsizetype(entries_.size());
    buildSectionTable();
}

// The spans are taken as given, so they must describe this very text, as a layout recorded while
// ParseMessage wrote it does.
void ParseFileIndex::adopt(QString text, ParseLayout layout)
{
    clear();
    text_ = std::move(text);
    entries_ = std::move(layout.entries);
    sections_ = std::move(layout.sections);
    buildSectionTable();
}

void ParseFileIndex::buildSectionTable()
{
    size_t capacity = 16;
    // Powers of two from 16, at least twice the section count, so an empty slot always ends a
    // probe; for example, 20 sections give 64 slots.
    while (capacity < sections_.size() * 2)
        capacity *= 2;
    slots_.assign(capacity, kNoSection);
    const size_t mask = capacity - 1;
    for (int i = 0; i < int(sections_.size()); ++i) {
        const QStringView name = view(sections_[size_t(i)].name);
        size_t slot = hashIgnoreCase(name) & mask;
        while (true) {
            const int other = slots_[slot];
            if (other == kNoSection) {
                slots_[slot] = i;
                break;
            }
            if (equalsIgnoreCase(view(sections_[size_t(other)].name), name))
                break; // an earlier section of that name counts
            slot = (slot + 1) & mask;
        }
    }
}

int ParseFileIndex::section(QStringView name) const
{
    if (slots_.empty())
        return kNoSection;
    const size_t mask = slots_.size() - 1;
    size_t slot = hashIgnoreCase(name) & mask;
    while (true) {
        const int i = slots_[slot];
        if (i == kNoSection)
            return kNoSection;
        if (equalsIgnoreCase(view(sections_[size_t(i)].name), name))
            return i;
        slot = (slot + 1) & mask;
    }
}

QStringView ParseFileIndex::sectionName(int section) const
{
    return view(sections_[size_t(section)].name);
}

QStringView ParseFileIndex::value(int section, QStringView key) const
{
    if (section < 0 || section >= int(sections_.size()))
        return {};
    const Section& s = sections_[size_t(section)];
    for (qsizetype i = s.firstEntry; i < s.endEntry; ++i) {
        const Entry& e = entries_[size_t(i)];
        // Comparing lengths first skips the character comparison for most keys.
        if (e.key.len == key.size() && equalsIgnoreCase(view(e.key), key)) {
            const QStringView v = view(e.value);
            // An empty value comes back as a non-null empty view, so callers can tell it apart
            // from the null view returned for an absent key.
            return v.isNull() ? QStringView(u"") : v;
        }
    }
    return {};
}

void ParseFileIndex::components(int section, QStringView key,
                                std::array<QStringView, kMaxComponents + 1>& out) const
{
    out.fill(QStringView());
    if (section < 0 || section >= int(sections_.size()))
        return;
    std::array<bool, kMaxComponents + 1> seen{};
    const Section& s = sections_[size_t(section)];
    for (qsizetype i = s.firstEntry; i < s.endEntry; ++i) {
        const Entry& e = entries_[size_t(i)];
        // key "." and the number as written by the lookup: 1 to 50, no zeros in front
        const qsizetype digits = e.key.len - key.size() - 1;
        if (digits < 1 || digits > 2)
            continue;
        const QStringView k = view(e.key);
        if (k[key.size()] != QLatin1Char('.') || !equalsIgnoreCase(k.first(key.size()), key))
            continue;
        const QStringView number = k.sliced(key.size() + 1);
        int n = 0;
        bool ok = true;
        for (const QChar c : number) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                ok = false;
                break;
            }
            n = n * 10 + (c.unicode() - u'0');
        }
        if (!ok || number[0] == QLatin1Char('0') || n < 1 || n > kMaxComponents || seen[size_t(n)])
            continue;
        seen[size_t(n)] = true;
        out[size_t(n)] = view(e.value);
    }
}

QStringView ParseFileIndex::messageValue(QStringView key) const
{
    // Without a Message section, value receives kNoSection and returns a null view.
    return value(section(u"Message"), key);
}
