#include "platform/print/PageDocument.h"

#include "platform/core/Error.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtMath>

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
    static QHash<QString, FontEntry> cache;
    const QString key = fontKey(f);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont font(f.family);
        font.setStyleHint(styleHintFor(f.family));
        font.setPixelSize(std::max(1, qRound(f.pointSize * PageUnits::PerInch / 72.0)));
        font.setBold(f.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        it = cache.insert(key, FontEntry{font, QFontMetricsF(font)});
    }
    return *it;
}

double units(double inches)
{
    return inches * PageUnits::PerInch;
}

QPointF units(QPointF inches)
{
    return inches * PageUnits::PerInch;
}

// Draws the items of one page on a painter in page units.
class ItemPainter
{
public:
    explicit ItemPainter(QPainter& painter) : painter_(painter) {}

    void operator()(const PageText& t)
    {
        const FontEntry& e = entry(t.font);
        if (!current_ || !(*current_ == t.font)) {
            painter_.setFont(e.font);
            current_ = &t.font;
        }
        painter_.setPen(Qt::black);
        painter_.drawText(units(t.topLeft) + QPointF(0, e.metrics.ascent()), t.text);
    }
    void operator()(const PageLine& l)
    {
        painter_.setPen(QPen(Qt::black, units(kLineWidthInches)));
        painter_.drawLine(units(l.from), units(l.to));
    }
    void operator()(const PageImage& i)
    {
        if (i.image.isNull())
            return;
        painter_.save();
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, !i.sharp);
        painter_.drawImage(QRectF(units(i.rect.topLeft()), units(i.rect.bottomRight())), i.image);
        painter_.restore();
    }
    void operator()(const PageBarcode& b)
    {
        b.renderer.draw(painter_, b.symbol, b.topLeft, b.heightInches, PageUnits::PerInch,
                        PageUnits::PerInch);
        current_ = nullptr; // the code's text changed the painter's font
    }

private:
    QPainter& painter_;
    const PageFont* current_ = nullptr;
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
