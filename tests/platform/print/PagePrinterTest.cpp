// The page printer's layout rules, read back from the recorded pages, and
// the recorded pages as PDF.
#include "platform/print/PagePrinter.h"

#include "PrintCapture.h"
#include "platform/core/Error.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QVector<PageText> textsOn(const PageDocument& doc, int page)
{
    QVector<PageText> texts;
    for (const PageItem& item : doc.pages.value(page).items)
        if (const auto* t = std::get_if<PageText>(&item))
            texts << *t;
    return texts;
}

QStringList wordsOn(const PageDocument& doc, int page)
{
    QStringList words;
    for (const PageText& t : textsOn(doc, page))
        words << t.text;
    return words;
}

const PageText* findText(const QVector<PageText>& texts, const QString& text)
{
    for (const PageText& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// Paper 3 inches tall with half-inch margins leaves 2 inches between the top and bottom margins,
// so only a few rows fit before a page break.
PageSetup smallPage()
{
    PageSetup setup;
    setup.paperInches = QSizeF(8.5, 3.0); // room for a few lines only
    setup.marginsInches = QMarginsF(0.5, 0.5, 0.5, 0.5);
    return setup;
}

} // namespace

TEST(PagePrinter, cellsWrapBreakAtLineFeedsAndMakeTheRowAsTallAsItsTallestCell)
{
    struct Case
    {
        const char* name;
        QString format;
        QStringList cells;
        // An empty string stands for a blank line: it records no text, yet it still counts toward
        // the height of the row.
        QList<QStringList> linesPerCell; // the lines each cell shows
    };
    const Case cases[] = {
        {"short cells stay on one line",
         QStringLiteral("<1|<1"),
         {QStringLiteral("AB"), QStringLiteral("CD")},
         {{QStringLiteral("AB")}, {QStringLiteral("CD")}}},
        {"words move to the next line",
         QStringLiteral("<1.2|<1"),
         {QStringLiteral("ALPHA BRAVO CHARLIE"), QStringLiteral("X")},
         {{QStringLiteral("ALPHA BRAVO"), QStringLiteral("CHARLIE")}, {QStringLiteral("X")}}},
        {"a line feed starts a line, an empty one included",
         QStringLiteral("<1|<3"),
         {QStringLiteral("X"), QStringLiteral("\nSIGN HERE\n\nAND HERE")},
         {{QStringLiteral("X")},
          {QString(), QStringLiteral("SIGN HERE"), QString(), QStringLiteral("AND HERE")}}},
        {"a word wider than its cell is broken at the edge",
         QStringLiteral("<0.5"),
         {QStringLiteral("ABCDEFGHIJ")},
         {{QStringLiteral("ABCDEF"), QStringLiteral("GHIJ")}}},
        {"text that fills its cell exactly stays whole",
         QStringLiteral("^0.25|^0.75"),
         {QStringLiteral("Sex"), QStringLiteral("VOSK Code")},
         {{QStringLiteral("Sex")}, {QStringLiteral("VOSK Code")}}},
        {"missing trailing cells are empty",
         QStringLiteral("<1|<1|<1"),
         {QStringLiteral("ONLY")},
         {{QStringLiteral("ONLY")}, {QString()}, {QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagePrinter page;
        page.beginDocument(QStringLiteral("t"));
        page.setTableFormat(c.format);
        // The column widths are parsed separately from the printer, so the test can check that
        // each line stays inside its own column.
        const QVector<TableColumn> columns = ParseTableFormat(c.format);
        const double lineHeight = page.lineHeight();
        // The cursor before the row is the top of the row's first line.
        const double top = page.cursorY();
        page.writeRow(c.cells);
        qsizetype tallest = 0;
        // Columns are laid side by side from the left margin, each one starting where the one
        // before ended, as the x += at the end of each cell does.
        double x = page.setup().marginsInches.left();
        const PageDocument doc = page.endDocument();
        const QVector<PageText> texts = textsOn(doc, 0);
        for (qsizetype i = 0; i < c.linesPerCell.size(); ++i) {
            const QStringList& lines = c.linesPerCell[i];
            tallest = std::max(tallest, lines.size());
            for (qsizetype j = 0; j < lines.size(); ++j) {
                // A blank line records no text, so there is nothing to look up for it.
                if (lines[j].isEmpty())
                    continue;
                const PageText* t = findText(texts, lines[j]);
                ASSERT_NE(t, nullptr) << lines[j].toStdString();
                // inside its column, on its own line of the row
                EXPECT_GE(t->topLeft.x(), x);
                // The extra 0.005 inch lets through text that fills its cell exactly, as in the
                // "Sex" and "VOSK Code" case.
                EXPECT_LE(t->topLeft.x() + PageUnits::textWidth(t->font, t->text),
                          x + columns[i].widthInches + 0.005);
                // Line j of a cell lies j line heights below the row top, with the font's height
                // centred in its line: its top is top + j * lineHeight + (lineHeight - fontHeight)
                // / 2.
                EXPECT_NEAR(t->topLeft.y(),
                            top + j * lineHeight + (lineHeight - PageUnits::height(t->font)) / 2,
                            1e-9);
            }
            x += columns[i].widthInches;
        }
        // The recorded texts must be exactly the non-blank lines, so no line is drawn twice or
        // left out.
        int shown = 0;
        for (const QStringList& lines : c.linesPerCell)
            shown += int(lines.size() - lines.count(QString()));
        EXPECT_EQ(texts.size(), shown);
        // the row is as tall as its tallest cell
        PagePrinter again;
        again.beginDocument(QStringLiteral("t"));
        again.setTableFormat(c.format);
        again.writeRow(c.cells);
        EXPECT_NEAR(again.cursorY() - top, tallest * lineHeight, 1e-9);
    }
}

TEST(PagePrinter, cellStylesAlignmentsAndBarsInsideData)
{
    PagePrinter page;
    page.beginDocument(QStringLiteral("t"));
    page.setTableFormat(QStringLiteral("<2|^2|>2"));
    // A row given as one string is split at "|"; "#" makes a cell bold and "~" is dropped from the
    // text it shows.
    page.writeRow(QStringLiteral("#BOLD|~PLAIN|RIGHT"));
    page.writeRow(QStringList{QStringLiteral("~#1 KEPT"), QStringLiteral("A|B")});
    const QVector<PageText> texts = textsOn(page.endDocument(), 0);
    // The test takes the first column's left edge to be 0.35 inch. With that, the centred column
    // spans left+2 to left+4, so its centre is left+3, and the right column ends at left+6.
    const double left = 0.35;
    const PageText* bold = findText(texts, QStringLiteral("BOLD"));
    const PageText* plain = findText(texts, QStringLiteral("PLAIN"));
    const PageText* right = findText(texts, QStringLiteral("RIGHT"));
    ASSERT_TRUE(bold && plain && right);
    EXPECT_TRUE(bold->font.bold);
    EXPECT_FALSE(plain->font.bold);
    const double plainWidth = PageUnits::textWidth(plain->font, plain->text);
    EXPECT_NEAR(plain->topLeft.x() + plainWidth / 2, left + 2 + 1, 1e-6); // centred
    // Right-aligned text ends 0.04 inch inside the right edge of its cell.
    EXPECT_NEAR(right->topLeft.x() + PageUnits::textWidth(right->font, right->text),
                left + 6 - 0.04, 1e-6); // against the right side
    // a cell given as a list keeps its "|", and "~" lets a "#" through
    EXPECT_NE(findText(texts, QStringLiteral("#1 KEPT")), nullptr);
    EXPECT_NE(findText(texts, QStringLiteral("A|B")), nullptr);
}

// The handler also runs for the first page, the one opened by beginDocument. It changes the font
// and the table format, yet rows written after a break must keep the format and font size the
// table was using.
TEST(PagePrinter, aPageBreakCallsTheHeaderAndTheRowKeepsItsOwnFormat)
{
    PagePrinter page(smallPage());
    QList<int> headers;
    page.setNewPageHandler([&headers](PagePrinter& p) {
        headers << p.pageNumber();
        p.drawText(QPointF(6, 0.1), QStringLiteral("Page %1").arg(p.pageNumber()));
        p.setFont(QStringLiteral("Times New Roman"), 14);
        p.writeLine(QStringLiteral("HEADER"));
        p.setFont(QStringLiteral("Courier New"), 10);
        p.setTableFormat(QStringLiteral("<1|<1"));
    });
    page.beginDocument(QStringLiteral("t"));
    EXPECT_EQ(headers, QList<int>{1});
    // rows in the header's format, then a table of another format that
    // runs over the foot of the page
    page.writeRow(QStringLiteral("R1|X"));
    // A 3-inch centred column and size 12 follow the header's format, and the eleven rows after
    // this run past the foot of the small page.
    page.setTableFormat(QStringLiteral("^3|<2"));
    page.setFontSize(12);
    for (int i = 2; i <= 12; ++i)
        page.writeRow(QStringLiteral("R%1|Y").arg(i));
    const PageDocument doc = page.endDocument();
    ASSERT_GE(doc.pageCount(), 2);
    // The handler ran once for each page.
    EXPECT_EQ(headers.size(), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QVector<PageText> texts = textsOn(doc, p);
        EXPECT_NE(findText(texts, QStringLiteral("Page %1").arg(p + 1)), nullptr);
        const PageText* header = findText(texts, QStringLiteral("HEADER"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->font.family, QStringLiteral("Times New Roman"));
        // every row stays above the bottom margin
        for (const PageText& t : texts)
            EXPECT_LE(t.topLeft.y(), 3.0 - 0.5) << t.text.toStdString();
    }
    // the rows after the break keep the centred 3-inch column and size 12
    const QVector<PageText> second = textsOn(doc, 1);
    // This keeps the first text on page 2 that starts with "R", which is the first row after the
    // break.
    const PageText* moved = nullptr;
    for (const PageText& t : second)
        if (t.text.startsWith(QLatin1Char('R')))
            moved = moved ? moved : &t;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->font.pointSize, 12);
    EXPECT_EQ(moved->font.family, QStringLiteral("Courier New"));
    // The centred first column runs from the 0.5-inch margin for 3 inches, so its centre is 0.5 +
    // 1.5 = 2.0.
    EXPECT_NEAR(moved->topLeft.x() + PageUnits::textWidth(moved->font, moved->text) / 2, 0.5 + 1.5,
                1e-6);
    // nothing is lost or written twice
    QStringList rows;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QString& w : wordsOn(doc, p))
            if (w.startsWith(QLatin1Char('R')))
                rows << w;
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("R%1").arg(i);
    EXPECT_EQ(rows, expected);
}

TEST(PagePrinter, anEmptyLineAtTheFootStartsNoPageOfItsOwn)
{
    PagePrinter page(smallPage());
    page.beginDocument(QStringLiteral("t"));
    page.setTableFormat(QStringLiteral("<2"));
    int rows = 0;
    // Rows are added only while the next whole line still fits above the bottom margin, so the
    // page ends up full.
    while (page.cursorY() + page.lineHeight() <= 3.0 - 0.5) {
        page.writeRow(QStringLiteral("ROW"));
        ++rows;
    }
    // An empty line that no longer fits must not open a page with nothing on it.
    page.writeLine(QString()); // no room left for it
    EXPECT_EQ(page.endDocument().pageCount(), 1);

    // text after such a line begins on the next page
    PagePrinter more(smallPage());
    more.beginDocument(QStringLiteral("t"));
    more.setTableFormat(QStringLiteral("<2"));
    // The same number of rows fills the page exactly as the loop above did.
    for (int i = 0; i < rows; ++i)
        more.writeRow(QStringLiteral("ROW"));
    more.writeLine(QString());
    more.writeLine(QStringLiteral("NEXT"));
    const PageDocument doc = more.endDocument();
    ASSERT_EQ(doc.pageCount(), 2);
    // Page 2 holds only "NEXT": the new page has no handler, and the empty line itself leaves
    // nothing on it.
    EXPECT_EQ(wordsOn(doc, 1), QStringList{QStringLiteral("NEXT")});
}

TEST(PagePrinter, aRowTallerThanAPageIsWrittenOnce)
{
    PagePrinter page(smallPage());
    page.beginDocument(QStringLiteral("t"));
    page.setTableFormat(QStringLiteral("<2"));
    page.writeRow(QStringLiteral("FIRST"));
    // Ten lines are taller than the 2-inch writing area. The row moves to page 2 whole, with all
    // ten lines, and no third page follows.
    page.writeRow(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    const PageDocument doc = page.endDocument();
    EXPECT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(wordsOn(doc, 1).size(), 10);
}

TEST(PagePrinter, tableFormatsThatCannotBeRead)
{
    // The cases are an empty format, an alignment with no width, a width with no alignment, an
    // unknown alignment sign, a width that is not a number, a trailing bar, a negative width and a
    // comma as the decimal sign.
    for (const char* bad : {"", "<", "0.8", "*0.8", "<abc", "<0.8|", "<-1", "<0,8"}) {
        EXPECT_THROW(ParseTableFormat(QString::fromLatin1(bad)), KestrovaError) << bad;
    }
    const QVector<TableColumn> columns = ParseTableFormat(QStringLiteral("<0.8|^2.6|>1"));
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[1].align, TableColumn::Centre);
    EXPECT_DOUBLE_EQ(columns[1].widthInches, 2.6);
    EXPECT_EQ(columns[2].align, TableColumn::Right);

    PagePrinter page;
    page.beginDocument(QStringLiteral("t"));
    // Writing a row before any table format is set throws.
    EXPECT_THROW(page.writeRow(QStringLiteral("no format yet")), KestrovaError);
}

TEST(PagePrinter, recordedPagesAsPdfAndAtAnyZoom)
{
    PagePrinter page;
    page.setNewPageHandler([](PagePrinter& p) {
        p.drawText(QPointF(7, 0.3), QStringLiteral("Page %1").arg(p.pageNumber()));
    });
    page.beginDocument(QStringLiteral("Recorded Title"));
    page.setTableFormat(QStringLiteral("<2|<3"));
    page.writeRow(QStringLiteral("FIRST PAGE|TEXT"));
    // A forced break runs the page handler again, so "Page 2" must appear in the PDF text.
    page.newPage();
    page.writeLine(QStringLiteral("SECOND PAGE LINE"));
    const PageDocument doc = page.endDocument();
    ASSERT_EQ(doc.pageCount(), 2);

    const QByteArray pdf = doc.toPdf();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("FIRST PAGE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SECOND PAGE LINE")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2")));
    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QStringLiteral("Recorded Title"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    // The default paper of 8.5 by 11 inches is 612 by 792 points at 72 points per inch.
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts"))); // US Letter

    // the same record at two zooms: the same picture, scaled
    const QImage small = doc.pageImage(0, 50);
    const QImage large = doc.pageImage(0, 100);
    EXPECT_EQ(large.size(), small.size() * 2);
    // Counts the pixels darker than mid-grey.
    const auto inked = [](const QImage& image) {
        qint64 dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inked(small), 0);
    // Twice the side gives four times the area, so about four times as many dark pixels; the wide
    // tolerance allows for edge shading that differs between the two sizes.
    EXPECT_NEAR(double(inked(large)) / inked(small), 4.0, 1.6);
}
