// libFuzzer target of the HL7 parser: every input is written as an order
// file and loaded from it; the lookups are compared with a plain reading of
// the parse text, line by line, as a reader of the parse file would do it.
#include "import/hl7/ParseText.h"
#include "import/hl7/TextLines.h"
#include "import/hl7/Thl7.h"
#include "platform/core/CommaText.h"
#include "platform/core/Error.h"
#include "platform/core/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz_hl7-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_hl7-XXXXXX"));
    return dir;
}

[[noreturn]] void fail(const char* what, const QString& detail)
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
            for (int i = 1; i <= 50; ++i)
                result += entry(at, key + QLatin1Char('.') + QString::number(i)) + QLatin1Char('^');
            while (result.endsWith(QLatin1Char('^')))
                result.chop(1);
        }
        return result;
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

QStringList pathsFor(const THL7& parser, const QString& message)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTemporaryDir& dir = workFolder();
    const QString folder = dir.path() + QLatin1Char('/');
    const QString file = folder + QStringLiteral("order.hl7");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            fail("cannot write the input file", file);
    }

    static THL7 parser(folder);
    try {
        parser.Load(file, true);
    } catch (const KestrovaError& e) {
        fail("Load failed", e.text());
    }
    const QString message = decodeText(bytes).text;
    if (parser.Loaded() != message.contains(QLatin1String("MSH|")))
        fail("Loaded", message);
    if (!parser.Loaded()) {
        if (parser.lines() != splitLines(message))
            fail("lines of other text", message);
        return 0;
    }

    // line ends do not change the parse text
    QString lineFeeds = message;
    lineFeeds.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lineFeeds.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (ParseMessage(lineFeeds) != parser.parseText())
        fail("line ends change the parse text", message);

    // the parse file holds the parse text
    QFile parseFile(parser.parseFileName());
    if (!parseFile.open(QIODevice::ReadOnly) ||
        decodeText(parseFile.readAll()).text != parser.parseText())
        fail("parse file differs", message);

    // lookups answer as the plain reading of the parse file
    const PlainReader plain(parser.parseText());
    THL7 reread(folder);
    const bool small = plain.sectionCount() <= 40;
    int checked = 0;
    for (const QString& path : pathsFor(parser, message)) {
        ++checked;
        const QString value = parser.GetValue(path);
        if (small && value != plain.value(path))
            fail("GetValue", path + QStringLiteral(" = ") + value);
        if (reread.GetValue(path) != value)
            fail("GetValue after reading the parse file", path);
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
    return 0;
}
