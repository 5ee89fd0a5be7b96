#pragma once

#include "platform/print/PageDocument.h"
#include "platform/print/TextShaper.h"

#include <QMarginsF>
#include <QStringList>
#include <functional>

// One column of a table: its alignment and width.
struct TableColumn
{
    enum Align
    {
        Left,   // "<"
        Centre, // "^"
        Right,  // ">"
    } align = Left;
    double widthInches = 1;
};

// Reads a table format: column specifications separated by "|", each an
// alignment character ("<", "^" or ">") and a width in inches with a
// decimal point ("<0.8|^0.25"). Throws KestrovaError for any other text.
QVector<TableColumn> ParseTableFormat(const QString& format);

// The lines a text takes in a given width: a line feed starts a new line,
// and words that do not fit move to the next one (a word longer than the
// width is broken where it reaches the edge). An empty text is one empty
// line.
QStringList WrapText(const QString& text, const PageFont& font, double widthInches);

// The paper and the flow of text on it.
struct PageSetup
{
    QSizeF paperInches{8.5, 11};                   // US Letter
    QMarginsF marginsInches{0.35, 0.7, 0.35, 0.9}; // left, top, right, bottom
    double lineSpacing = 1.5;                      // lines are 1.5 times the type's size apart
    PageFont font;                                 // Courier New 10 to begin with
};

// Writes a document page by page, the way reports are written: plain lines
// and table rows flow down from the top margin and start a new page when
// the bottom margin is reached; anything else is drawn at a place on the
// current page ("the canvas"), in inches from the paper's corner. Every
// new page, the first included, calls the new-page handler, which draws
// the page's header; the text that follows it flows on under the header.
//
// Table rows: the cells of a row are given as one text with "|" between
// the cells (missing trailing cells are empty) or as a list. A cell that
// begins with "~" is set in regular type, "#" in bold; that character is
// not printed. Text wraps inside its cell, a line feed starts a new line
// in it, and the row is as tall as its tallest cell. A page break moves
// the whole row to the next page, and the row keeps its own table format,
// font and rules whatever the header set.
class PagePrinter
{
public:
    using PageHandler = std::function<void(PagePrinter&)>;

    explicit PagePrinter(PageSetup setup = PageSetup());

    void setNewPageHandler(PageHandler handler) { onNewPage_ = std::move(handler); }

    // Starts a new document (the previous one is discarded) with its first
    // page; the job title goes with it.
    void beginDocument(const QString& title);
    // The document written since beginDocument.
    PageDocument endDocument();
    // Ends the page and starts the next one.
    void newPage();
    // The number of the current page, from 1.
    int pageNumber() const { return int(document_.pages.size()); }

    // ---- flowing text
    void setFont(const QString& family, double pointSize);
    void setFontSize(double pointSize);
    const PageFont& font() const { return state_.font; }
    // Throws KestrovaError for a format it cannot read.
    void setTableFormat(const QString& format);
    void writeRow(const QString& cellsWithBars);
    void writeRow(const QStringList& cells);
    // A plain line across the page, wrapped at the margin; an empty text
    // advances by one line.
    void writeLine(const QString& text);
    // Rules of table rows: above and below each row, between its cells, and
    // around the row's outer sides.
    void setGridHorizontal(bool on) { state_.gridHorizontal = on; }
    void setGridVertical(bool on) { state_.gridVertical = on; }
    void setTableGrid(bool on) { state_.tableGrid = on; }
    // Where the next line or row begins, in inches from the paper's top.
    double cursorY() const { return y_; }
    // The height of one line of the current font.
    double lineHeight() const;

    // ---- the canvas of the current page, in inches from the paper's corner
    void drawText(QPointF topLeft, const QString& text);
    void drawLine(QPointF from, QPointF to);
    // A null picture draws nothing.
    void drawImage(const QRectF& rect, const QImage& image, bool sharp = false);
    // A linear code with bars `heightInches` high; throws KestrovaError when
    // the code cannot be encoded. Returns the drawn rectangle (inches).
    QRectF drawBarcode(const BarcodeRenderer& renderer, const QByteArray& code, QPointF topLeft,
                       double heightInches);

    const PageSetup& setup() const { return setup_; }

private:
    struct State
    {
        PageFont font;
        QVector<TableColumn> columns;
        bool gridHorizontal = false;
        bool gridVertical = false;
        bool tableGrid = false;
    };
    // The lines of a text wrapped to a width, each with its shape (none for
    // an empty line).
    struct Lines
    {
        QStringList texts;
        QList<std::shared_ptr<const ShapedText>> shapes;
    };
    struct Cell
    {
        Lines lines;
        PageFont font;
    };

    double top() const { return setup_.marginsInches.top(); }
    double bottom() const { return setup_.paperInches.height() - setup_.marginsInches.bottom(); }
    double left() const { return setup_.marginsInches.left(); }
    double contentWidth() const;
    // Starts a new page when `height` does not fit under the cursor and the
    // page holds something besides its header.
    void makeRoomFor(double height);
    // Adds a page and runs the header on it; keepSettings puts back the
    // writer's font, format and rules that the header changed.
    void startPage(bool keepSettings);
    void finishPage();
    void add(PageItem item);
    // WrapText measured by the shapes the pages will draw.
    Lines layOut(const QString& text, const PageFont& font, double widthInches);

    PageSetup setup_;
    PageHandler onNewPage_;
    PageDocument document_;
    TextShaper shaper_; // each text of the document shaped once
    State state_;
    double y_ = 0;
    bool inHeader_ = false;
    bool flowedOnPage_ = false; // a line or row below the header
    bool pageBreakDue_ = false; // an empty line reached the bottom
};
