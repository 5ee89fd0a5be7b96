// The command text the driver builds in the raw modes, without a printer.
#include "TestFolder.h"
#include "app/labeldriver/Tagwell.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// folder_ is declared before driver_, so the folder exists when the driver is built with its path.
class TagwellCommands : public ::testing::Test
{
protected:
    TestFolder folder_;
    // A spooler that reaches nothing: these cases never print.
    TTagwell driver_{folder_.path(), Spooler(QStringLiteral("/nonexistent/cups.sock"))};

    // Sets the mode and width, lets StartLabel reset the buffer to that mode's header, runs body
    // to add commands, and returns the whole buffer. Every expected string therefore starts with
    // the header.
    QString label(const QString& type, double width, const std::function<void(TTagwell&)>& body)
    {
        driver_.PrinterType = type;
        driver_.BarCodeWidth = width;
        driver_.StartLabel();
        body(driver_);
        return driver_.commandBuffer();
    }
};

} // namespace

TEST_F(TagwellCommands, freshInstanceHoldsTheEplHeaderOfTheDefaults)
{
    // Before any StartLabel the buffer already holds the EPL header for the default width and
    // density 12, and the constructor has made the debuglabels folder.
    EXPECT_EQ(driver_.commandBuffer(), QStringLiteral("\nN\nq450\nD12\n"));
    EXPECT_EQ(driver_.PrinterName, QStringLiteral("NO PRINTER"));
    EXPECT_EQ(driver_.BarCodeType, QStringLiteral("1"));
    EXPECT_EQ(driver_.BarCodeText, QStringLiteral("0000"));
    EXPECT_EQ(driver_.FontSize, 10);
    EXPECT_EQ(driver_.BarCodeHeight, 50);
    EXPECT_EQ(driver_.Density, QStringLiteral("12"));
    EXPECT_TRUE(driver_.ShowForm.isEmpty());
    EXPECT_TRUE(QDir(folder_.file(QStringLiteral("debuglabels"))).exists());
}

// The width is written in dots, 200 per unit of BarCodeWidth: 2.0 gives 400 and 4.0 gives 800.
// 2.2549 gives 450, not 451, and 2.3 gives 460. Density goes into D in EPL and into ~SD in ZPL,
// and ZPL2 gives the same header as Z.
TEST_F(TagwellCommands, headerCarriesTheWidthInDotsAndTheDensity)
{
    struct Case
    {
        QString type;
        double width;
        QString density;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("E"), 2.25, QStringLiteral("12"), QStringLiteral("\nN\nq450\nD12\n")},
        {QStringLiteral("E"), 2.0, QStringLiteral("8"), QStringLiteral("\nN\nq400\nD8\n")},
        {QStringLiteral("E"), 2.5, QStringLiteral("12"), QStringLiteral("\nN\nq500\nD12\n")},
        {QStringLiteral("E"), 2.3, QStringLiteral("12"), QStringLiteral("\nN\nq460\nD12\n")},
        {QStringLiteral("E"), 2.2549, QStringLiteral("12"), QStringLiteral("\nN\nq450\nD12\n")},
        {QStringLiteral("Z"), 2.25, QStringLiteral("12"),
         QStringLiteral("^XA^PW450~SD12^PR3^LH1,1")},
        {QStringLiteral("Z"), 2.0, QStringLiteral("20"),
         QStringLiteral("^XA^PW400~SD20^PR3^LH1,1")},
        {QStringLiteral("ZPL2"), 4.0, QStringLiteral("12"),
         QStringLiteral("^XA^PW800~SD12^PR3^LH1,1")},
    };
    for (const Case& c : cases) {
        driver_.Density = c.density;
        EXPECT_EQ(label(c.type, c.width, [](TTagwell&) {}), c.expected)
            << c.type.toStdString() << " " << c.width;
    }
}

// A digit before | picks the EPL font when it is 1 to 5, with blanks around it allowed. The
// prefix, up to the first | only, is never printed. Rows with an unusable prefix, all at FontSize
// 7, print in font 2. Without a prefix FontSize picks the font: 6 and 8 give 1, 10 gives 3, 12
// gives 4 and 24 gives 5.
TEST_F(TagwellCommands, eplTextFontFromSizeAndPrefix)
{
    struct Case
    {
        int fontSize;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {7, QStringLiteral("3|HELLO"), QStringLiteral("A20,18,0,3,1,1,N,\"HELLO\"\n")},
        {7, QStringLiteral("9|HELLO"), QStringLiteral("A20,18,0,2,1,1,N,\"HELLO\"\n")},
        {7, QStringLiteral("|HELLO"), QStringLiteral("A20,18,0,2,1,1,N,\"HELLO\"\n")},
        {7, QStringLiteral(" 5 |HELLO"), QStringLiteral("A20,18,0,5,1,1,N,\"HELLO\"\n")},
        {7, QStringLiteral("x|A|B"), QStringLiteral("A20,18,0,2,1,1,N,\"A|B\"\n")},
        {6, QStringLiteral("HELLO"), QStringLiteral("A20,18,0,1,1,1,N,\"HELLO\"\n")},
        {10, QStringLiteral("HELLO"), QStringLiteral("A20,18,0,3,1,1,N,\"HELLO\"\n")},
        {12, QStringLiteral("HELLO"), QStringLiteral("A20,18,0,4,1,1,N,\"HELLO\"\n")},
        {24, QStringLiteral("HELLO"), QStringLiteral("A20,18,0,5,1,1,N,\"HELLO\"\n")},
        {8, QStringLiteral("HELLO"), QStringLiteral("A20,18,0,1,1,1,N,\"HELLO\"\n")},
    };
    for (const Case& c : cases) {
        const QString buffer = label(QStringLiteral("E"), 2.25, [&](TTagwell& d) {
            d.FontSize = c.fontSize;
            d.AddText(20, 18, c.text);
        });
        EXPECT_EQ(buffer, QStringLiteral("\nN\nq450\nD12\n") + c.expected) << c.text.toStdString();
        EXPECT_EQ(driver_.FontSize, c.fontSize) << "the raw modes never change FontSize";
    }
}

// forty.left(35) is the first 35 characters: EPL keeps only those, while ZPL prints all 40.
TEST_F(TagwellCommands, eplCutsTextAt35CharactersZplDoesNot)
{
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ");
    ASSERT_EQ(forty.size(), 40);
    EXPECT_EQ(label(QStringLiteral("E"), 2.25, [&](TTagwell& d) { d.AddText(20, 18, forty); }),
              QStringLiteral("\nN\nq450\nD12\nA20,18,0,3,1,1,N,\"") + forty.left(35) +
                  QStringLiteral("\"\n"));
    EXPECT_EQ(label(QStringLiteral("Z"), 2.25, [&](TTagwell& d) { d.AddText(20, 18, forty); }),
              QStringLiteral("^XA^PW450~SD12^PR3^LH1,1^FO20,18^ADN,25,12^FD") + forty +
                  QStringLiteral("^FS"));
}

// ZPL uses font D with height and width taken from FontSize: 10 gives 25,12, 7 gives 17,8 and 6
// gives 15,7. A digit prefix is removed from the text but does not change the size.
TEST_F(TagwellCommands, zplTextHeightFromFontSizeAndPrefixIgnored)
{
    struct Case
    {
        int fontSize;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {10, QStringLiteral("3|HELLO"), QStringLiteral("^FO20,18^ADN,25,12^FDHELLO^FS")},
        {10, QStringLiteral("ACME CLINIC"), QStringLiteral("^FO20,18^ADN,25,12^FDACME CLINIC^FS")},
        {7, QStringLiteral("HELLO"), QStringLiteral("^FO20,18^ADN,17,8^FDHELLO^FS")},
        {6, QStringLiteral("(1)TSH"), QStringLiteral("^FO20,18^ADN,15,7^FD(1)TSH^FS")},
    };
    for (const Case& c : cases) {
        const QString buffer = label(QStringLiteral("Z"), 2.25, [&](TTagwell& d) {
            d.FontSize = c.fontSize;
            d.AddText(20, 18, c.text);
        });
        EXPECT_EQ(buffer, QStringLiteral("^XA^PW450~SD12^PR3^LH1,1") + c.expected);
    }
}

// After the position, EPL writes 0, the type, fixed 2 and 4, BarCodeHeight and N before the quoted
// data. The 80 shows the height comes from the field rather than the default 50.
TEST_F(TagwellCommands, barcodes)
{
    driver_.BarCodeType = QStringLiteral("3");
    driver_.BarCodeHeight = 80;
    EXPECT_EQ(label(QStringLiteral("E"), 2.25,
                    [](TTagwell& d) { d.AddBarCode(50, 40, QStringLiteral("123456")); }),
              QStringLiteral("\nN\nq450\nD12\nB50,40,0,3,2,4,80,N,\"123456\"\n"));
    // ZPL is always Code 128, whatever the type says.
    for (const QString& type : {QStringLiteral("3"), QStringLiteral("39"), QStringLiteral("ITF")}) {
        driver_.BarCodeType = type;
        EXPECT_EQ(label(QStringLiteral("Z"), 2.25,
                        [](TTagwell& d) { d.AddBarCode(50, 40, QStringLiteral("123456")); }),
                  QStringLiteral("^XA^PW450~SD12^PR3^LH1,1^FO50,40^BCN,80^FD123456^FS"));
    }
    // The EPL symbology field is the type, verbatim.
    driver_.BarCodeType = QStringLiteral("1A");
    // BarCodeHeight is still 80 from above.
    EXPECT_EQ(label(QStringLiteral("E"), 2.25,
                    [](TTagwell& d) { d.AddBarCode(5, 6, QStringLiteral("X")); }),
              QStringLiteral("\nN\nq450\nD12\nB5,6,0,1A,2,4,80,N,\"X\"\n"));
}

// Mode letters match exactly, so X, an empty type and lower-case e all count as unknown. Each
// round first builds an E header, then checks that StartLabel, AddText and AddBarCode leave it
// unchanged and that PrintLabel neither throws nor writes a log file.
TEST_F(TagwellCommands, unknownModeDoesNothing)
{
    for (const QString& type : {QStringLiteral("X"), QString(), QStringLiteral("e")}) {
        driver_.PrinterType = QStringLiteral("E");
        driver_.StartLabel();
        const QString before = driver_.commandBuffer();
        driver_.PrinterType = type;
        driver_.StartLabel();
        driver_.AddText(1, 2, QStringLiteral("A"));
        driver_.AddBarCode(1, 2, QStringLiteral("B"));
        EXPECT_NO_THROW(driver_.PrintLabel()) << type.toStdString();
        EXPECT_EQ(driver_.commandBuffer(), before);
    }
    EXPECT_FALSE(QFile::exists(driver_.logFilePath()));
}

// Only 39 and 39C, 128 with or without A, B or C, and ITF are recognised. Any other type, such as
// 3, 1 or 128D, falls back to Code39.
TEST(GraphicSymbology, fromBarCodeType)
{
    const std::pair<QString, BarcodeSymbology> cases[] = {
        {QStringLiteral("39"), BarcodeSymbology::Code39},
        {QStringLiteral("39C"), BarcodeSymbology::Code39},
        {QStringLiteral("128"), BarcodeSymbology::Code128},
        {QStringLiteral("128A"), BarcodeSymbology::Code128},
        {QStringLiteral("128B"), BarcodeSymbology::Code128},
        {QStringLiteral("128C"), BarcodeSymbology::Code128},
        {QStringLiteral("ITF"), BarcodeSymbology::Interleaved2of5},
        {QStringLiteral("3"), BarcodeSymbology::Code39},
        {QStringLiteral("1"), BarcodeSymbology::Code39},
        {QStringLiteral("128D"), BarcodeSymbology::Code39},
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(TTagwell::graphicSymbology(type), expected) << type.toStdString();
}

// EPL escapes a double quote and a backslash with a backslash. ZPL leaves text alone unless it
// holds ^ or ~; then it adds ^FH and writes ^, ~ and _ as _5E, _7E and _5F, which is why O'NEIL_2
// stays as written.
TEST_F(TagwellCommands, dataThatWouldEndAFieldOrStartACommandIsEscaped)
{
    struct Case
    {
        QString type;
        QString text;
        QString expected;
    };
    // In the third row, 34 X plus the quote and Y make 36 characters. The cut to 35 drops Y, and
    // the kept quote then becomes \".
    const Case cases[] = {
        {QStringLiteral("E"), QStringLiteral("JOHN \"JACK\" DOE"),
         QStringLiteral("A1,2,0,3,1,1,N,\"JOHN \\\"JACK\\\" DOE\"\n")},
        {QStringLiteral("E"), QStringLiteral("C:\\LAB"),
         QStringLiteral("A1,2,0,3,1,1,N,\"C:\\\\LAB\"\n")},
        // the cut comes first: an escape is never split
        {QStringLiteral("E"), QString(34, QLatin1Char('X')) + QStringLiteral("\"Y"),
         QStringLiteral("A1,2,0,3,1,1,N,\"") + QString(34, QLatin1Char('X')) +
             QStringLiteral("\\\"\"\n")},
        {QStringLiteral("Z"), QStringLiteral("DOE^XZ~JR_1"),
         QStringLiteral("^FO1,2^ADN,25,12^FH^FDDOE_5EXZ_7EJR_5F1^FS")},
        {QStringLiteral("Z"), QStringLiteral("O'NEIL_2 \"J\""),
         QStringLiteral("^FO1,2^ADN,25,12^FDO'NEIL_2 \"J\"^FS")},
        // a line break would end the command and run the rest as new ones
        {QStringLiteral("E"), QStringLiteral("DOE\r\nP9\rN\n\"X"),
         QStringLiteral("A1,2,0,3,1,1,N,\"DOE P9 N \\\"X\"\n")},
        {QStringLiteral("Z"), QStringLiteral("DOE\r\n^XZ\n~JA"),
         QStringLiteral("^FO1,2^ADN,25,12^FH^FDDOE _5EXZ _7EJA^FS")},
        {QStringLiteral("Z"), QStringLiteral("LINE\rTWO"),
         QStringLiteral("^FO1,2^ADN,25,12^FDLINE TWO^FS")},
    };
    // CR LF, a lone CR and a lone LF each turn into one space in both modes, so DOE\r\nP9\rN\n
    // gives DOE P9 N. Only the buffer's end is compared, so the header need not be restated.
    for (const Case& c : cases) {
        const QString buffer = label(c.type, 2.25, [&](TTagwell& d) { d.AddText(1, 2, c.text); });
        EXPECT_TRUE(buffer.endsWith(c.expected)) << buffer.toStdString();
    }
    // Barcode data gets the same treatment: ^ in ZPL data adds ^FH with _5E, and an LF in EPL data
    // becomes a space.
    EXPECT_TRUE(label(QStringLiteral("Z"), 2.25, [](TTagwell& d) {
                    d.AddBarCode(5, 6, QStringLiteral("A^B"));
                }).endsWith(QStringLiteral("^FO5,6^BCN,50^FH^FDA_5EB^FS")));
    EXPECT_TRUE(label(QStringLiteral("E"), 2.25, [](TTagwell& d) {
                    d.AddBarCode(5, 6, QStringLiteral("12\nP1"));
                }).endsWith(QStringLiteral(",N,\"12 P1\"\n")));
}
