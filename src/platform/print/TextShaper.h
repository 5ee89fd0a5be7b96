#pragma once

#include "platform/print/PageDocument.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// A line of text shaped in a page font: the glyphs that draw it (in the
// page's face and, for letters that face lacks, in the faces that stand in
// for it), placed in page units from the start of the line's baseline, and
// how far the line advances. It draws exactly what QPainter::drawText draws
// for the same text and font, without shaping it again.
struct ShapedText
{
    QList<QGlyphRun> runs;
    double advance = 0; // page units
};

// Shapes texts for a document: each text once per font, however often it
// is measured and drawn (a patient's name on each of the lines, a code on
// every page). The shapes live as long as the shaper or a page that shows
// them.
class TextShaper
{
public:
    std::shared_ptr<const ShapedText> shape(const PageFont& font, const QString& text);
    // The advance of the text, in inches.
    double widthInches(const PageFont& font, const QString& text);
    void clear();

private:
    using Shapes = QHash<QString, std::shared_ptr<const ShapedText>>;
    Shapes& shapesOf(const PageFont& font);

    // few fonts to a document: found by a look along the list
    std::vector<std::pair<PageFont, Shapes>> fonts_;
    qsizetype last_ = -1;
};
