#include "platform/print/PageDocument.h"

#include "platform/core/Error.h"
#include "platform/print/TextShaper.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace {

// Resolution of the PDF's coordinates.
constexpr int kPdfDpi = 1200;
// Width of a rule.
constexpr double kLineWidthInches = 0.01;

QString fontKey(const PageFont& f)
{
    return f.family + QLatin1Char('/') + QString::number(f.pointSize) +
           (f.bold ? QStringLiteral("/b") : QString());
}

struct FontEntry
{
    QFont font;
    QFontMetricsF metrics;
};

// Faces are asked for by the names the reports use ("Courier New", "Times
// New Roman"); the style hint finds a face of the same kind where that one
// is not installed.
QFont::StyleHint styleHintFor(const QString& family)
{
    const QString f = family.toLower();
    if (f.contains(QLatin1String("courier")) || f.contains(QLatin1String("mono")))
        return QFont::TypeWriter;
    if (f.contains(QLatin1String("times")) || f.contains(QLatin1String("serif")))
        return QFont::Serif;
    return QFont::SansSerif;
}

const FontEntry& entry(const PageFont& f)
{
    static QHash<QString, std::shared_ptr<const FontEntry>> cache;
    // most asks are for the font asked for last: no key made for those
    static PageFont lastFont;
    static std::shared_ptr<const FontEntry> last;
    if (last && lastFont == f)
        return *last;
    const QString key = fontKey(f);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont font(f.family);
        font.setStyleHint(styleHintFor(f.family));
        font.setPixelSize(std::max(1, qRound(f.pointSize * PageUnits::PerInch / 72.0)));
        font.setBold(f.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        it = cache.insert(key,
                          std::make_shared<const FontEntry>(FontEntry{font, QFontMetricsF(font)}));
    }
    lastFont = f;
    last = *it;
    return *last;
}

double units(double inches)
{
    return inches * PageUnits::PerInch;
}

QPointF units(QPointF inches)
{
    return inches * PageUnits::PerInch;
}

// The same rules with the level and upright ones that continue each other
// on one line (a table's rules, row by row) drawn as one: the rows of a
// table share their borders, and the rules of a column run down the page.
QList<QLineF> joined(const QList<QLineF>& rules)
{
    QList<QLineF> out;
    std::vector<QLineF> level;
    std::vector<QLineF> upright;
    for (QLineF r : rules) {
        if (r.y1() == r.y2()) {
            if (r.x1() > r.x2())
                r = QLineF(r.p2(), r.p1());
            level.push_back(r);
        } else if (r.x1() == r.x2()) {
            if (r.y1() > r.y2())
                r = QLineF(r.p2(), r.p1());
            upright.push_back(r);
        } else {
            out.append(r);
        }
    }
    // along: the coordinate that runs along the rule; across: the other
    const auto join = [&out](std::vector<QLineF>& lines, auto across, auto along, auto make) {
        std::sort(lines.begin(), lines.end(), [&](const QLineF& a, const QLineF& b) {
            return across(a) != across(b) ? across(a) < across(b) : along(a).first < along(b).first;
        });
        for (size_t i = 0; i < lines.size();) {
            const double at = across(lines[i]);
            auto [from, to] = along(lines[i]);
            size_t j = i + 1;
            for (; j < lines.size() && across(lines[j]) == at && along(lines[j]).first <= to; ++j)
                to = std::max(to, along(lines[j]).second);
            out.append(make(at, from, to));
            i = j;
        }
    };
    join(
        level, [](const QLineF& l) { return l.y1(); },
        [](const QLineF& l) { return std::pair(l.x1(), l.x2()); },
        [](double y, double from, double to) { return QLineF(from, y, to, y); });
    join(
        upright, [](const QLineF& l) { return l.x1(); },
        [](const QLineF& l) { return std::pair(l.y1(), l.y2()); },
        [](double x, double from, double to) { return QLineF(x, from, x, to); });
    return out;
}

// Draws the items of one page on a painter in page units. Rules and shaped
// text are black on white, so the order among them does not show: they are
// gathered and drawn together (the rules joined in one path, the glyphs of
// a face in one run) before the next picture or code and at the end of the page,
// which keeps what is drawn under and over the pictures.
class ItemPainter
{
public:
    explicit ItemPainter(QPainter& painter) : painter_(painter) {}

    void operator()(const PageText& t)
    {
        if (t.text.isEmpty())
            return;
        const FontEntry& e = entry(t.font);
        const QPointF baseline = units(t.topLeft) + QPointF(0, e.metrics.ascent());
        if (t.shaped) {
            for (const QGlyphRun& run : t.shaped->runs)
                gather(run, baseline);
            return;
        }
        if (!current_ || !(*current_ == t.font)) {
            painter_.setFont(e.font);
            current_ = &t.font;
        }
        painter_.setPen(Qt::black);
        painter_.drawText(baseline, t.text);
    }
    void operator()(const PageLine& l) { rules_.append(QLineF(units(l.from), units(l.to))); }
    void operator()(const PageImage& i)
    {
        if (i.image.isNull())
            return;
        flush();
        painter_.save();
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, !i.sharp);
        painter_.drawImage(QRectF(units(i.rect.topLeft()), units(i.rect.bottomRight())), i.image);
        painter_.restore();
    }
    void operator()(const PageBarcode& b)
    {
        flush();
        b.renderer.draw(painter_, b.symbol, b.topLeft, b.heightInches, PageUnits::PerInch,
                        PageUnits::PerInch);
        current_ = nullptr; // the code's text changed the painter's font
    }

    // Draws what was gathered.
    void flush()
    {
        if (!rules_.isEmpty()) {
            painter_.setPen(QPen(Qt::black, units(kLineWidthInches)));
            painter_.drawLines(joined(rules_));
            rules_.clear();
        }
        if (!glyphs_.empty()) {
            painter_.setPen(Qt::black);
            for (Glyphs& g : glyphs_) {
                QGlyphRun run;
                run.setRawFont(g.font);
                run.setGlyphIndexes(g.indexes);
                run.setPositions(g.positions);
                painter_.drawGlyphRun(QPointF(0, 0), run);
            }
            glyphs_.clear();
        }
    }

private:
    struct Glyphs // of one face, in page units
    {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };

    void gather(const QGlyphRun& run, QPointF origin)
    {
        const QRawFont font = run.rawFont();
        auto g = std::find_if(glyphs_.begin(), glyphs_.end(),
                              [&](const Glyphs& x) { return x.font == font; });
        if (g == glyphs_.end())
            g = glyphs_.insert(glyphs_.end(), Glyphs{font, {}, {}});
        g->indexes.append(run.glyphIndexes());
        for (const QPointF& p : run.positions())
            g->positions.append(origin + p);
    }

    QPainter& painter_;
    const PageFont* current_ = nullptr;
    QList<QLineF> rules_;
    std::vector<Glyphs> glyphs_;
};

} // namespace

const QFont& PageUnits::font(const PageFont& font)
{
    return entry(font).font;
}

double PageUnits::textWidth(const PageFont& font, const QString& text)
{
    return entry(font).metrics.horizontalAdvance(text) / PerInch;
}

double PageUnits::ascent(const PageFont& font)
{
    return entry(font).metrics.ascent() / PerInch;
}

double PageUnits::height(const PageFont& font)
{
    return entry(font).metrics.height() / PerInch;
}

void PageDocument::renderPage(int index, QPainter& painter, double dpi) const
{
    if (index < 0 || index >= pages.size())
        return;
    painter.save();
    const double scale = dpi / PageUnits::PerInch;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    ItemPainter draw(painter);
    for (const PageItem& item : pages[index].items)
        std::visit(draw, item);
    draw.flush();
    painter.restore();
}

QImage PageDocument::pageImage(int index, double dpi) const
{
    QImage image(qCeil(paperInches.width() * dpi), qCeil(paperInches.height() * dpi),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(index, painter, dpi);
    return image;
}

QByteArray PageDocument::toPdf() const
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    writePdf(buffer);
    return pdf;
}

void PageDocument::writePdf(QIODevice& device) const
{
    {
        QPdfWriter writer(&device);
        writer.setResolution(kPdfDpi);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setPageLayout(
            QPageLayout(QPageSize(paperInches, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            renderPage(i, painter, kPdfDpi);
        }
    }
}

void PageDocument::savePdf(const QString& path) const
{
    QSaveFile file(path);
    const QByteArray pdf = toPdf();
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw KestrovaError(QStringLiteral("The document could not be saved as \"%1\": %2")
                                .arg(path, file.errorString()));
}
