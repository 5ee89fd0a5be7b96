/*
 * Shapes single lines of text with Qt's text layout and caches the results per font and text.
 * shapesOf finds or adds the table for a font, remembering the last one used. shape fills that
 * table on a miss with shapeLine, and widthInches reads the advance from the same cache. The
 * shared pointers let pages keep a shape after clear.
 */
#include "platform/print/TextShaper.h"

#include <QTextLayout>
#include <QTextOption>

namespace {

ShapedText shapeLine(const PageFont& font, const QString& text)
{
    QTextLayout layout(text, PageUnits::font(font));
    QTextOption option;
    // No wrapping, so the whole text lands on the one line created below, however wide it is.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();

    ShapedText shaped;
    if (!line.isValid())
        return shaped;
    shaped.advance = line.horizontalAdvance();
    // from the layout's corner to the baseline's start
    const QPointF baseline(0, line.ascent());
    shaped.runs = layout.glyphRuns();
    for (QGlyphRun& run : shaped.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p -= baseline;
        run.setPositions(positions);
    }
    return shaped;
}

} // namespace

TextShaper::Shapes& TextShaper::shapesOf(const PageFont& font)
{
    // Repeated calls with the same font, the common case, skip the search.
    if (last_ >= 0 && fonts_[size_t(last_)].first == font)
        return fonts_[size_t(last_)].second;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].first == font) {
            last_ = qsizetype(i);
            return fonts_[i].second;
        }
    // emplace_back may move the vector's elements, so a returned reference stays valid only until
    // another font is added.
    fonts_.emplace_back(font, Shapes());
    last_ = qsizetype(fonts_.size()) - 1;
    return fonts_.back().second;
}

std::shared_ptr<const ShapedText> TextShaper::shape(const PageFont& font, const QString& text)
{
    Shapes& shapes = shapesOf(font);
    auto it = shapes.find(text);
    // On a miss the text is shaped once. Later calls return the same shared shape.
    if (it == shapes.end())
        it = shapes.insert(text, std::make_shared<const ShapedText>(shapeLine(font, text)));
    return *it;
}

double TextShaper::widthInches(const PageFont& font, const QString& text)
{
    return shape(font, text)->advance / PageUnits::PerInch;
}

void TextShaper::clear()
{
    fonts_.clear();
    // Resetting last_ stops it from indexing into the now-empty list.
    last_ = -1;
}
