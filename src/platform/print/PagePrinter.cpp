#include "platform/print/PagePrinter.h"

#include "platform/core/Error.h"
#include "platform/print/TextShaper.h"

#include <QLocale>
#include <QScopedValueRollback>

namespace {

// Room between a cell's text and its sides, where the text leaves it.
constexpr double kCellPaddingInches = 0.04;
// Text this much wider than its room still fits: a typewriter face's
// advance is a hair over its nominal width (Courier at 10 points is 0.0834
// inch a letter, not 1/12), so that headings made to fill their columns
// ("Sex" in 0.25 inch) stay whole. A third of a point does not show.
constexpr double kFitTolerance = 0.005;

// The width of a text in inches, in the font the wrapping is for.
using Measure = std::function<double(const QString&)>;

bool fits(const Measure& width, const QString& text, double room)
{
    return width(text) <= room + kFitTolerance;
}

// The longest start of `word` that fits the width; at least one character,
// so that a line always moves on.
qsizetype fittingPrefix(const QString& word, const Measure& width, double room)
{
    qsizetype low = 1;
    qsizetype high = word.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(width, word.left(mid), room))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

void wrapParagraph(const QString& paragraph, const Measure& width, double room, QStringList& out)
{
    if (paragraph.isEmpty() || fits(width, paragraph, room)) {
        out << paragraph;
        return;
    }
    QString line;
    for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fits(width, candidate, room)) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            out << line;
        while (word.size() > 1 && !fits(width, word, room)) {
            const qsizetype n = fittingPrefix(word, width, room);
            out << word.left(n);
            word = word.mid(n);
        }
        line = word;
    }
    out << line;
}

QStringList wrapLines(const QString& text, const Measure& width, double room)
{
    QStringList lines;
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        wrapParagraph(paragraph, width, room, lines);
    }
    return lines;
}

} // namespace

QVector<TableColumn> ParseTableFormat(const QString& format)
{
    QVector<TableColumn> columns;
    const QLocale c = QLocale::c();
    for (const QString& spec : format.split(QLatin1Char('|'))) {
        TableColumn column;
        bool ok = spec.size() > 1;
        if (ok) {
            switch (spec.at(0).unicode()) {
            case '<':
                column.align = TableColumn::Left;
                break;
            case '^':
                column.align = TableColumn::Centre;
                break;
            case '>':
                column.align = TableColumn::Right;
                break;
            default:
                ok = false;
            }
        }
        if (ok)
            column.widthInches = c.toDouble(spec.mid(1), &ok);
        if (!ok || !(column.widthInches > 0))
            throw KestrovaError(QStringLiteral("The table format \"%1\" cannot be read at \"%2\".")
                                    .arg(format, spec));
        columns << column;
    }
    return columns;
}

QStringList WrapText(const QString& text, const PageFont& font, double widthInches)
{
    return wrapLines(
        text, [&font](const QString& t) { return PageUnits::textWidth(font, t); }, widthInches);
}

PagePrinter::Lines PagePrinter::layOut(const QString& text, const PageFont& font,
                                       double widthInches)
{
    Lines laid;
    // a line that fits, the most common text, is shaped once and is done
    if (!text.contains(QLatin1Char('\n'))) {
        QString line = text;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        std::shared_ptr<const ShapedText> shaped =
            line.isEmpty() ? nullptr : shaper_.shape(font, line);
        if (!shaped || shaped->advance / PageUnits::PerInch <= widthInches + kFitTolerance) {
            laid.texts << line;
            laid.shapes << std::move(shaped);
            return laid;
        }
    }
    laid.texts = wrapLines(
        text, [&](const QString& t) { return shaper_.widthInches(font, t); }, widthInches);
    for (const QString& line : std::as_const(laid.texts))
        laid.shapes << (line.isEmpty() ? nullptr : shaper_.shape(font, line));
    return laid;
}

PagePrinter::PagePrinter(PageSetup setup) : setup_(std::move(setup))
{
    state_.font = setup_.font;
}

double PagePrinter::contentWidth() const
{
    return setup_.paperInches.width() - setup_.marginsInches.left() - setup_.marginsInches.right();
}

double PagePrinter::lineHeight() const
{
    // a line is as high as the type's size, the spacing times over
    return state_.font.pointSize / 72.0 * setup_.lineSpacing;
}

void PagePrinter::beginDocument(const QString& title)
{
    document_ = PageDocument();
    document_.title = title;
    document_.paperInches = setup_.paperInches;
    shaper_.clear();
    pageBreakDue_ = false;
    // The first header's settings stay in force for the text under it.
    startPage(false);
}

PageDocument PagePrinter::endDocument()
{
    finishPage();
    PageDocument done = std::move(document_);
    document_ = PageDocument();
    shaper_.clear(); // the pages keep the shapes they show
    return done;
}

void PagePrinter::newPage()
{
    startPage(true);
}

void PagePrinter::finishPage()
{
    // a long document keeps many pages: none keeps room it does not use
    if (!document_.pages.isEmpty())
        document_.pages.last().items.squeeze();
}

void PagePrinter::startPage(bool keepSettings)
{
    finishPage();
    document_.pages.append(RecordedPage());
    y_ = top();
    flowedOnPage_ = false;
    pageBreakDue_ = false;
    if (!onNewPage_)
        return;
    const State saved = state_;
    {
        const QScopedValueRollback<bool> header(inHeader_, true);
        onNewPage_(*this);
    }
    if (keepSettings)
        state_ = saved;
}

void PagePrinter::makeRoomFor(double height)
{
    if (inHeader_)
        return;
    if (flowedOnPage_ && (pageBreakDue_ || y_ + height > bottom()))
        newPage();
    flowedOnPage_ = true;
}

void PagePrinter::add(PageItem item)
{
    if (document_.pages.isEmpty())
        throw KestrovaError(QStringLiteral("Nothing can be drawn before the document begins."));
    document_.pages.last().items.append(std::move(item));
}

void PagePrinter::setFont(const QString& family, double pointSize)
{
    state_.font.family = family;
    state_.font.pointSize = pointSize;
}

void PagePrinter::setFontSize(double pointSize)
{
    state_.font.pointSize = pointSize;
}

void PagePrinter::setTableFormat(const QString& format)
{
    state_.columns = ParseTableFormat(format);
}

void PagePrinter::writeRow(const QString& cellsWithBars)
{
    writeRow(cellsWithBars.split(QLatin1Char('|')));
}

void PagePrinter::writeRow(const QStringList& cells)
{
    if (state_.columns.isEmpty())
        throw KestrovaError(QStringLiteral("A table row was written before its table format."));
    // Laid out with the settings in force now, which the row keeps if it
    // moves to a new page.
    const State row = state_;
    const double lh = lineHeight();
    QVector<Cell> laid;
    laid.reserve(row.columns.size());
    qsizetype tallest = 1;
    for (qsizetype i = 0; i < row.columns.size(); ++i) {
        Cell cell;
        cell.font = row.font;
        QString text = cells.value(i);
        if (text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('~'))) {
            cell.font.bold = text.startsWith(QLatin1Char('#'));
            text.remove(0, 1);
        }
        cell.lines = layOut(text, cell.font, row.columns[i].widthInches);
        tallest = std::max(tallest, cell.lines.texts.size());
        laid << std::move(cell);
    }
    const double height = tallest * lh;
    makeRoomFor(height);

    const double rowTop = y_;
    const double rowBottom = y_ + height;
    double x = left();
    for (qsizetype i = 0; i < laid.size(); ++i) {
        const TableColumn& column = row.columns[i];
        const Cell& cell = laid[i];
        const double textTop = rowTop + (lh - PageUnits::height(cell.font)) / 2;
        for (qsizetype j = 0; j < cell.lines.texts.size(); ++j) {
            const QString& line = cell.lines.texts[j];
            if (line.isEmpty())
                continue;
            const std::shared_ptr<const ShapedText>& shaped = cell.lines.shapes[j];
            // the padding shrinks for text that fills its cell
            const double free =
                std::max(0.0, column.widthInches - shaped->advance / PageUnits::PerInch);
            const double padding = std::min(kCellPaddingInches, free / 2);
            double tx = x + padding;
            if (column.align == TableColumn::Centre)
                tx = x + free / 2;
            else if (column.align == TableColumn::Right)
                tx = x + free - padding;
            add(PageText{QPointF(tx, textTop + j * lh), line, cell.font, shaped});
        }
        if (row.gridVertical && i > 0)
            add(PageLine{QPointF(x, rowTop), QPointF(x, rowBottom)});
        x += column.widthInches;
    }
    const double x0 = left();
    if (row.gridHorizontal || row.tableGrid) {
        add(PageLine{QPointF(x0, rowTop), QPointF(x, rowTop)});
        add(PageLine{QPointF(x0, rowBottom), QPointF(x, rowBottom)});
    }
    if (row.tableGrid) {
        add(PageLine{QPointF(x0, rowTop), QPointF(x0, rowBottom)});
        add(PageLine{QPointF(x, rowTop), QPointF(x, rowBottom)});
    }
    y_ = rowBottom;
}

void PagePrinter::writeLine(const QString& text)
{
    const double lh = lineHeight();
    if (text.isEmpty()) {
        // An empty line at the foot of a page starts no page of its own;
        // the text after it begins on the next one.
        if (!inHeader_ && y_ + lh > bottom())
            pageBreakDue_ = flowedOnPage_;
        else
            y_ += lh;
        return;
    }
    const Lines lines = layOut(text, state_.font, contentWidth());
    makeRoomFor(lines.texts.size() * lh);
    const double textTop = y_ + (lh - PageUnits::height(state_.font)) / 2;
    for (qsizetype j = 0; j < lines.texts.size(); ++j)
        if (!lines.texts[j].isEmpty())
            add(PageText{QPointF(left(), textTop + j * lh), lines.texts[j], state_.font,
                         lines.shapes[j]});
    y_ += lines.texts.size() * lh;
}

void PagePrinter::drawText(QPointF topLeft, const QString& text)
{
    add(PageText{topLeft, text, state_.font,
                 text.isEmpty() ? nullptr : shaper_.shape(state_.font, text)});
}

void PagePrinter::drawLine(QPointF from, QPointF to)
{
    add(PageLine{from, to});
}

void PagePrinter::drawImage(const QRectF& rect, const QImage& image, bool sharp)
{
    if (image.isNull())
        return;
    add(PageImage{rect, image, sharp});
}

QRectF PagePrinter::drawBarcode(const BarcodeRenderer& renderer, const QByteArray& code,
                                QPointF topLeft, double heightInches)
{
    PageBarcode barcode{renderer, renderer.encode(code), topLeft, heightInches};
    const QRectF drawn(topLeft, QSizeF(barcode.symbol.widthModules * renderer.moduleWidthInches,
                                       heightInches + renderer.textHeightInches()));
    add(std::move(barcode));
    return drawn;
}
