// What the HL7 fuzz targets share: the work folder, the plain reading of
// a parse text that serves as their oracle, and the checks of the lookups
// of a loaded message against it.
#pragma once

#include "app/hl7/Hl7Text.h"
#include "app/hl7/ParseText.h"
#include "app/hl7/Thl7.h"
#include "platform/core/CommaText.h"
#include "platform/core/TextDecoding.h"

#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace fuzzhl7 {

// A folder in memory where there is one (/dev/shm), for the parse file.
inline QString workFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz_hl7-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_hl7-XXXXXX"));
    return dir.path() + QLatin1Char('/');
}

[[noreturn]] inline void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz_hl7: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// The parse file read the simple way: first section of the name, first
// entry of the key in it, names without regard to case.
class PlainReader
{
public:
    explicit PlainReader(const QString& text) : text_(text)
    {
        forEachLine(QStringView(text_), [&](QStringView line) {
            if (line.size() >= 2 && line.front() == QLatin1Char('[') &&
                line.back() == QLatin1Char(']')) {
                const QString name = asciiUpper(line.sliced(1, line.size() - 2));
                sections_.emplace_back();
                if (!first_.contains(name))
                    first_.insert(name, int(sections_.size()) - 1);
                return;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && !sections_.empty())
                sections_.back().push_back({line.first(eq), line.sliced(eq + 1)});
        });
        repeated_ = items(u"SegmentMult");
        listed_ = items(u"SegmentList");
        for (QString& item : listed_)
            item = asciiUpper(item);
    }

    int section(QStringView name) const { return first_.value(asciiUpper(name), -1); }

    QString entry(int section, QStringView key) const
    {
        if (section < 0)
            return {};
        for (const auto& [k, v] : sections_[size_t(section)])
            if (equalsIgnoreCase(k, key))
                return v.toString();
        return {};
    }

    QStringList items(QStringView key) const
    {
        QStringList list = entry(section(u"Message"), key).split(QLatin1Char(','));
        if (list.last().isEmpty())
            list.removeLast();
        return list;
    }

    QString value(const QString& path) const
    {
        const qsizetype dot = path.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return {};
        QString seg = path.left(dot);
        const QString rest = path.mid(dot);
        const QStringList& repeated = repeated_;
        if (repeated.contains(seg))
            seg += QStringLiteral("-1");
        QString key = path;
        const qsizetype dash = seg.indexOf(QLatin1Char('-'));
        if (dash >= 0) {
            const QString base = seg.left(dash);
            key = base + rest;
            if (!repeated.contains(base))
                seg = base;
        }
        const int at = section(seg);
        QString result = entry(at, key);
        if (result.isEmpty() && at >= 0) {
            // rebuilt from the first entries key.1 to key.50, joined by "^"
            std::array<QStringView, 51> parts{};
            std::array<bool, 51> seen{};
            for (const auto& [k, v] : sections_[size_t(at)]) {
                const int n = componentNumber(k, key);
                if (n > 0 && !seen[size_t(n)]) {
                    seen[size_t(n)] = true;
                    parts[size_t(n)] = v;
                }
            }
            for (int i = 1; i <= 50; ++i) {
                result += parts[size_t(i)];
                result += QLatin1Char('^');
            }
            while (result.endsWith(QLatin1Char('^')))
                result.chop(1);
        }
        return result;
    }

    // n when the entry's key is the key, a dot and n (1 to 50, written
    // without leading zeros), else 0
    static int componentNumber(QStringView entryKey, QStringView key)
    {
        const qsizetype digits = entryKey.size() - key.size() - 1;
        if (digits < 1 || digits > 2 || entryKey[key.size()] != QLatin1Char('.') ||
            !equalsIgnoreCase(entryKey.first(key.size()), key))
            return 0;
        int n = 0;
        for (const QChar c : entryKey.sliced(key.size() + 1)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return 0;
            n = n * 10 + (c.unicode() - u'0');
        }
        return entryKey[key.size() + 1] != QLatin1Char('0') && n <= 50 ? n : 0;
    }

    QString valueList(const QString& path) const
    {
        QString result;
        const qsizetype dot = path.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const QString seg = asciiUpper(QStringView(path).first(dot));
            const QStringList& listed = listed_;
            for (int n = 1; n <= 100; ++n) {
                const QString numbered = seg + QLatin1Char('-') + QString::number(n);
                if (!listed.contains(numbered))
                    break;
                appendQuotedItem(result, value(numbered + path.mid(dot)));
            }
        }
        if (result.isEmpty())
            appendQuotedItem(result, value(path));
        return result;
    }

    QString observation(const QString& name) const
    {
        const QString wanted = asciiUpper(name);
        if (wanted.isEmpty())
            return {};
        for (int n = 1; n <= 100; ++n) {
            const QString seg = QStringLiteral("OBX-") + QString::number(n);
            if (value(seg + QStringLiteral(".3.2")).contains(wanted))
                return value(seg + QStringLiteral(".5"));
        }
        return {};
    }

    qsizetype sectionCount() const { return qsizetype(sections_.size()); }

private:
    QString text_;
    std::vector<std::vector<std::pair<QStringView, QStringView>>> sections_;
    QHash<QString, int> first_;
    QStringList repeated_;
    QStringList listed_;
};

inline QStringList pathsFor(const THL7& parser, const QString& message)
{
    QStringList paths = {
        QStringLiteral("PID.5.2"),  QStringLiteral("PID.5"),   QStringLiteral("PID.7"),
        QStringLiteral("OBR.16.2"), QStringLiteral("IN1.36"),  QStringLiteral("PV1.3"),
        QStringLiteral("PV1.3.2"),  QStringLiteral("NTE.3"),   QStringLiteral("OBR-2.4.1"),
        QStringLiteral("MSH.9"),    QStringLiteral("OBX-1.5"), QStringLiteral("x"),
        QStringLiteral("."),        QStringLiteral("-.-"),     QStringLiteral("-1.1"),
    };
    // paths of the sections the message has
    int taken = 0;
    for (const QString& line : splitLines(parser.parseText())) {
        if (taken >= 12)
            break;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2);
            paths << name + QStringLiteral(".0") << name + QStringLiteral(".3")
                  << name + QStringLiteral(".3.1") << name + QStringLiteral("-2.4");
            ++taken;
        }
    }
    // and paths written in the message itself
    const QStringList tail = message.right(64).split(QLatin1Char('|'));
    for (const QString& part : tail)
        paths << part;
    return paths;
}

// Checks a Load of the message: whether it counts as HL7, the lines of other
// text, the parse text whatever the line ends, and every lookup against the
// plain reading of the parse text. Each value looked up is handed to
// `again` as well, for a second reader to compare.
inline void checkLoad(const THL7& parser, const QString& message, size_t size,
                      const std::function<void(const QString& path, const QString& value)>& again)
{
    if (parser.Loaded() != message.contains(QLatin1String("MSH|")))
        fail("Loaded", message);
    if (!parser.Loaded()) {
        if (parser.lines() != splitLines(message))
            fail("lines of other text", message);
        return;
    }

    // line ends do not change the parse text
    QString lineFeeds = message;
    lineFeeds.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lineFeeds.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (ParseMessage(lineFeeds) != parser.parseText())
        fail("line ends change the parse text", message);

    // lookups answer as the plain reading of the parse file
    const PlainReader plain(parser.parseText());
    const bool small = plain.sectionCount() <= 40;
    int checked = 0;
    for (const QString& path : pathsFor(parser, message)) {
        ++checked;
        const QString value = parser.GetValue(path);
        if (small && value != plain.value(path))
            fail("GetValue", path + QStringLiteral(" = ") + value);
        if (again)
            again(path, value);
        const QString list = parser.GetValueList(path);
        if (small && checked % 4 == 0 && list != plain.valueList(path))
            fail("GetValueList", path + QStringLiteral(" = ") + list);
    }
    const QString tail = message.right(40);
    if (small) {
        const QString name = size % 2 ? QStringLiteral("HEIGHT") : tail.right(3);
        if (parser.GetObservation(name) != plain.observation(name))
            fail("GetObservation", name);
    } else {
        (void)parser.GetObservation(QStringLiteral("WEIGHT"));
    }
    const QStringList items = readCommaList(tail);
    QString joined;
    for (qsizetype i = 0; i < items.size(); ++i)
        joined += (i ? QStringLiteral("-") : QString()) + parser.GetValue(items[i]);
    if (parser.GetValues(tail, QStringLiteral("-")) != joined)
        fail("GetValues", tail);
}

} // namespace fuzzhl7
