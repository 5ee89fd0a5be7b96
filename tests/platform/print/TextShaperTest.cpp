// Texts shaped once for the pages: measured and drawn exactly as QPainter
// measures and draws them, and a recorded page drawn from its shapes looks
// as the same page drawn item by item straight with QPainter.
#include "platform/print/TextShaper.h"

#include "platform/print/PagePrinter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr double kDpi = 300;

// The page drawn item by item with QPainter's own text drawing, as a
// reference for the shaped drawing.
QImage drawnStraight(const PageDocument& doc, int index)
{
    QImage image(qCeil(doc.paperInches.width() * kDpi), qCeil(doc.paperInches.height() * kDpi),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(kDpi / PageUnits::PerInch, kDpi / PageUnits::PerInch);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem& item : doc.pages[index].items) {
        if (const auto* t = std::get_if<PageText>(&item)) {
            painter.setFont(PageUnits::font(t->font));
            painter.setPen(Qt::black);
            painter.drawText(t->topLeft * PageUnits::PerInch +
                                 QPointF(0, PageUnits::ascent(t->font) * PageUnits::PerInch),
                             t->text);
        } else if (const auto* l = std::get_if<PageLine>(&item)) {
            painter.setPen(QPen(Qt::black, 0.01 * PageUnits::PerInch));
            painter.drawLine(l->from * PageUnits::PerInch, l->to * PageUnits::PerInch);
        } else if (const auto* i = std::get_if<PageImage>(&item)) {
            painter.drawImage(QRectF(i->rect.topLeft() * PageUnits::PerInch,
                                     i->rect.bottomRight() * PageUnits::PerInch),
                              i->image);
        }
    }
    return image;
}

// How far two pictures of the same size differ where they differ most, in
// grey levels above the shading of glyph edges: the edges of the same glyph
// at the same place may be shaded a little differently (where its position
// falls between pixels), while a glyph missing, another glyph or one a pixel
// away differs by far more than half the scale.
int strongestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int strongest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            strongest = std::max(strongest, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    return std::max(0, strongest - 96);
}

} // namespace

TEST(TextShaper, measuresAndDrawsAsQPainterDoes)
{
    struct Case
    {
        const char* name;
        PageFont font;
        QString text;
    };
    const Case cases[] = {
        {"typewriter cell", {QStringLiteral("Courier New"), 10, false}, QStringLiteral("00BN1A2B")},
        {"name with comma",
         {QStringLiteral("Courier New"), 10, false},
         QStringLiteral("LASTNAME12, FIRSTNAME")},
        {"trailing blanks count",
         {QStringLiteral("Courier New"), 10, false},
         QStringLiteral("CBC W/DIFF  ")},
        {"kerned pairs in a proportional face",
         {QStringLiteral("Times New Roman"), 13, true},
         QStringLiteral("AVATAR To Wa")},
        {"accented letters",
         {QStringLiteral("Times New Roman"), 7, false},
         QStringLiteral("12-N\u00da\u00d1EZ, JOS\u00c9-3/4/1990-34-Y-F")},
        {"letters the face lacks",
         {QStringLiteral("Times New Roman"), 14, false},
         QStringLiteral("\u6f22\u5b57 \u0416\u0418\u0412 KANJI")},
    };
    for (const Case& c : cases) {
        TextShaper shaper;
        const std::shared_ptr<const ShapedText> shaped = shaper.shape(c.font, c.text);
        EXPECT_NEAR(shaped->advance,
                    QFontMetricsF(PageUnits::font(c.font)).horizontalAdvance(c.text), 1e-6)
            << c.name;
        EXPECT_EQ(shaper.shape(c.font, c.text), shaped) << c.name << ": shaped once";

        PageDocument doc;
        doc.paperInches = QSizeF(4, 1);
        doc.pages.append(RecordedPage{{PageText{QPointF(0.2, 0.3), c.text, c.font, shaped}}});
        EXPECT_EQ(strongestDifference(doc.pageImage(0, kDpi), drawnStraight(doc, 0)), 0) << c.name;
    }
}

TEST(TextShaper, aRecordedPageDrawsAsItsItemsDrawnOneByOne)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::gray);
    PageSetup setup;
    setup.paperInches = QSizeF(8.5, 3);
    PagePrinter page(setup);
    page.setNewPageHandler([&logo](PagePrinter& p) {
        p.drawImage(QRectF(6.5, 0.2, 1.2, 0.6), logo);
        p.drawText(QPointF(6.8, 0.3), QStringLiteral("Page %1").arg(p.pageNumber()));
    });
    page.beginDocument(QStringLiteral("t"));
    page.setGridHorizontal(true);
    page.setGridVertical(true);
    page.setTableFormat(QStringLiteral("<0.8|<2.6|^0.25|^0.75|<2.5"));
    for (int i = 0; i < 12; ++i)
        page.writeRow(QStringLiteral("00BN%1|PATIENT%1, JANE|F|CBC|~CBC W/DIFF AND PLATELETS AND "
                                     "A DESCRIPTION THAT WRAPS")
                          .arg(i));
    page.setFont(QStringLiteral("Times New Roman"), 13);
    page.setTableFormat(QStringLiteral("<1.5|<3"));
    page.writeRow(QStringLiteral("~Account Name|#ACME CLINIC"));
    const PageDocument doc = page.endDocument();
    ASSERT_GT(doc.pageCount(), 1);
    for (int p = 0; p < doc.pageCount(); ++p)
        EXPECT_EQ(strongestDifference(doc.pageImage(p, kDpi), drawnStraight(doc, p)), 0)
            << "page " << p + 1;
}

TEST(TextShaper, shapesOutliveTheShaper)
{
    std::shared_ptr<const ShapedText> kept;
    {
        TextShaper shaper;
        kept = shaper.shape(PageFont(), QStringLiteral("KEPT"));
        shaper.clear();
        EXPECT_NE(shaper.shape(PageFont(), QStringLiteral("KEPT")), kept);
    }
    ASSERT_FALSE(kept->runs.isEmpty());
    EXPECT_EQ(kept->runs.first().glyphIndexes().size(), 4);
}
