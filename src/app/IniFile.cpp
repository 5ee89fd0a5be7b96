/*
 * Reads a profile file into a list of sections of lines, answers queries on it, changes it in
 * memory and writes all of it back on save. Section 0 is a nameless section for the lines before
 * the first header; it is never found by name and is written without a header. Each line is either
 * a key with its raw value or verbatim text, so comments, blank lines and order survive a save.
 * IniAccess does one read, one operation and, for the writing operations, one save per call.
 */
#include "app/IniFile.h"

#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TextLines.h"

#include <QFile>

namespace {
QString stripValue(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

bool same(const QString& a, const QString& b)
{
    // Both sides are trimmed before the case-blind comparison, so " Key" matches "KEY".
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(resolveCaseInsensitive(path))
{
    // Added before the file is opened, so sections_.last() exists for lines before any header and
    // a missing file gives an empty profile.
    sections_.append(Section{});
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = splitLines(decodeText(f.readAll()).text);
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            // The name is the text between "[" and the first "]"; anything after the "]" on that
            // line is dropped.
            sections_.append(Section{t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The "=" is looked for in the untrimmed line and must not be its first character; lines
        // beginning with ";" stay verbatim even when they hold "=".
        if (eq > 0 && !t.startsWith(QLatin1Char(';')))
            sections_.last().lines.append(Line{line.left(eq).trimmed(), line.mid(eq + 1)});
        else
            sections_.last().lines.append(Line{QString(), line});
    }
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    // Starts at 1 to skip the nameless section; with duplicate section names the first one wins.
    for (qsizetype i = 1; i < sections_.size(); ++i)
        if (same(sections_[i].name, section))
            return &sections_[i];
    return nullptr;
}

IniFile::Section* IniFile::find(const QString& section)
{
    return const_cast<Section*>(std::as_const(*this).find(section));
}

QString IniFile::value(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && same(l.key, key))
                return stripValue(l.value);
    return {};
}

bool IniFile::hasSection(const QString& section) const
{
    return find(section) != nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && same(l.key, key))
                return true;
    return false;
}

QStringList IniFile::sectionNames() const
{
    QStringList out;
    for (qsizetype i = 1; i < sections_.size(); ++i)
        out << sections_[i].name;
    return out;
}

QStringList IniFile::keyNames(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QStringList IniFile::sectionLines(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out << l.key + QLatin1Char('=') + stripValue(l.value);
    return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    for (Line& l : s->lines)
        if (!l.key.isEmpty() && same(l.key, key)) {
            // An existing key keeps its place and takes the new text exactly as given, without
            // quotes added.
            l.value = value;
            return;
        }
    // new keys go after the section's last key, before trailing blank lines
    qsizetype at = s->lines.size();
    // Example: with lines "a=1", "", "" the loop stops at 1, so a new "b=2" goes right after
    // "a=1".
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].value.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{key, value});
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    if (Section* s = find(section))
        s->lines.removeIf([&](const Line& l) { return !l.key.isEmpty() && same(l.key, key); });
}

void IniFile::removeSection(const QString& section)
{
    // Only the first section of that name is removed.
    for (qsizetype i = 1; i < sections_.size(); ++i)
        if (same(sections_[i].name, section)) {
            sections_.removeAt(i);
            return;
        }
}

void IniFile::save() const
{
    QStringList lines;
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (i > 0)
            lines << QLatin1Char('[') + s.name + QLatin1Char(']');
        for (const Line& l : s.lines)
            lines << (l.key.isEmpty() ? l.value : l.key + QLatin1Char('=') + l.value);
    }
    writeCrLfFile(path_, lines);
}

QVariant IniAccess(const QString& path, const QString& section, const QString& key, int operation,
                   const QString& value)
{
    IniFile ini(path);
    // The file is read afresh on each call, so nothing carries over between calls.
    switch (static_cast<IniOperation>(operation)) {
    case IniOperation::ReadValue:
        return ini.value(section, key);
    case IniOperation::WriteValue:
        ini.setValue(section, key, value);
        // Each writing operation saves the whole file, whether or not the key or section existed.
        ini.save();
        return {};
    case IniOperation::DeleteKey:
        ini.removeKey(section, key);
        ini.save();
        return {};
    case IniOperation::DeleteSection:
        ini.removeSection(section);
        ini.save();
        return {};
    case IniOperation::SectionExists:
        return ini.hasSection(section);
    case IniOperation::KeyExists:
        return ini.hasKey(section, key);
    case IniOperation::SectionLines:
        return ini.sectionLines(section).join(QLatin1Char('\n'));
    case IniOperation::SectionNames:
        return ini.sectionNames().join(QLatin1Char('\n'));
    case IniOperation::KeyNames:
        return ini.keyNames(section).join(QLatin1Char('\n'));
    }
    // Reached for an operation number outside the enumeration.
    throw KestrovaError(QStringLiteral("Unknown profile operation %1").arg(operation));
}
