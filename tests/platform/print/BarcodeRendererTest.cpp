/*
 * Draws barcodes with BarcodeRenderer into images and reads them back with decodeBarcodes, which
 * returns one "FORMAT\tTEXT" line per symbol found. encode gives a BarcodeSymbol in module units:
 * bar rectangles, widthModules, heightModules and its text. draw places that symbol at a position
 * in inches with a bar height and horizontal and vertical resolutions, and returns the pixel
 * rectangle it covered. drawFitted and drawStretched fill a rectangle, and moduleImage gives one
 * pixel per module. Data the symbology cannot hold throws KestrovaError.
 */
#include "platform/print/BarcodeRenderer.h"

#include "PrintCapture.h"
#include "platform/core/Error.h"

#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct RoundTrip
{
    BarcodeSymbology symbology;
    QByteArray data;
    QString expected; // decoder's "FORMAT\tTEXT"
};

// Draws the code at 0.012 inch per module, 0.4 inch high, on a white 300 dpi
// image with a quiet zone around it.
QImage drawLinear(const BarcodeRenderer& renderer, const QByteArray& data)
{
    // 1200 by 200 pixels at 300 dpi is 4 by about 0.67 inches. The origin at 0.3, 0.1 inch (90, 30
    // px) leaves white space all round.
    QImage image(1200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.draw(painter, data, QPointF(0.3, 0.1), 0.4, 300, 300);
    return image;
}

} // namespace

TEST(BarcodeRenderer, drawnCodesDecodeToTheirData)
{
    const RoundTrip cases[] = {
        {BarcodeSymbology::Code39, "00A1B2C3RE", QStringLiteral("Code39\t00A1B2C3RE")},
        {BarcodeSymbology::Code39, "K7-0042", QStringLiteral("Code39\tK7-0042")},
        {BarcodeSymbology::Code128, "Ord#2024-a", QStringLiteral("Code128\tOrd#2024-a")},
        {BarcodeSymbology::Interleaved2of5, "12345678", QStringLiteral("ITF\t12345678")},
    };
    for (const RoundTrip& c : cases) {
        BarcodeRenderer renderer;
        renderer.symbology = c.symbology;
        // Each image must decode to exactly one symbol with the expected format and data.
        EXPECT_EQ(decodeBarcodes(drawLinear(renderer, c.data)), QStringList{c.expected})
            << c.data.constData();
    }
}

TEST(BarcodeRenderer, pdf417HoldsALongText)
{
    BarcodeRenderer renderer;
    renderer.symbology = BarcodeSymbology::Pdf417;
    const QByteArray text = "DOE|JANE|01/02/1960|F|1234|CBC|TSH|FT4 FREE|LIPID PANEL";
    QImage image(900, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Fitted into an 860 by 260 rectangle, the long text must still decode whole.
    renderer.drawFitted(painter, text, QRectF(20, 20, 860, 260));
    painter.end();
    const QStringList expected{QStringLiteral("PDF417\t") + QString::fromLatin1(text)};
    EXPECT_EQ(decodeBarcodes(image), expected);
    // stretched over a page rectangle of 2.4 by 1.0 inches at 300 dpi
    QImage page(800, 360, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter pagePainter(&page);
    // Stretched into a rectangle with another aspect ratio, the symbol must still decode.
    renderer.drawStretched(pagePainter, text, QRectF(20, 30, 720, 300));
    pagePainter.end();
    EXPECT_EQ(decodeBarcodes(page), expected);
}

TEST(BarcodeRenderer, code39WithCheckCharacterAndItsTextUnderTheBars)
{
    // the modulo-43 check character of Code 39
    const auto check = [](const QByteArray& data) {
        // The position in this set is each character's value, 0 to 42, and the sum mod 43 picks
        // the check. For "A-1": 10 + 36 + 1 = 47, 47 % 43 = 4, so the check is '4'.
        const QByteArray set("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
        int sum = 0;
        for (char c : data)
            sum += int(set.indexOf(c));
        return set.at(sum % 43);
    };
    BarcodeRenderer renderer;
    renderer.checkCharacter = true;
    renderer.showText = true;
    for (const QByteArray& data : {QByteArray("0000"), QByteArray("00C4K2X9"), QByteArray("A-1")}) {
        const QByteArray withCheck = data + check(data);
        // The symbol's text shows the data followed by its check character.
        const BarcodeSymbol symbol = renderer.encode(data);
        EXPECT_TRUE(symbol.text.contains(QString::fromLatin1(withCheck)))
            << symbol.text.toStdString();
        QImage image(1400, 260, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QRectF drawn = renderer.draw(painter, data, QPointF(0.3, 0.1), 0.4, 300, 300);
        painter.end();
        // the text takes room under the bars, and ink is there
        EXPECT_NEAR(drawn.height(), (0.4 + renderer.textHeightInches()) * 300, 1e-9);
        bool inked = false;
        // Ink is looked for from 8 px below the bars' bottom edge (0.5 inch × 300 = 150 px) down
        // to the bottom of the drawn rectangle.
        for (int x = int(drawn.left()); x < int(drawn.right()) && !inked; ++x)
            for (int y = int(0.1 * 300 + 0.4 * 300 + 8); y < int(drawn.bottom()); ++y)
                inked = inked || qGray(image.pixel(x, y)) < 128;
        EXPECT_TRUE(inked) << data.constData();
        // The decoder reads the check character as part of the data.
        EXPECT_EQ(decodeBarcodes(image),
                  QStringList{QStringLiteral("Code39\t") + QString::fromLatin1(withCheck)});
    }
}

TEST(BarcodeRenderer, pdf417CarriesTextBeyondAscii)
{
    BarcodeRenderer renderer;
    renderer.symbology = BarcodeSymbology::Pdf417;
    const QString text = QStringLiteral("N\u00da\u00d1EZ, JOS\u00c9|12|");
    // The module image is built from UTF-8 bytes and scaled by drawImage; the decoder must return
    // the accented text unchanged.
    const QImage modules = renderer.moduleImage(text.toUtf8());
    EXPECT_EQ(modules.width(), int(renderer.encode(text.toUtf8()).widthModules));
    QImage page(900, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(QRectF(30, 30, 720, 300), modules);
    painter.end();
    EXPECT_EQ(decodeBarcodes(page), QStringList{QStringLiteral("PDF417\t") + text});
}

TEST(BarcodeRenderer, moduleImageHasAPixelForEachModuleOfTheBars)
{
    BarcodeRenderer renderer;
    renderer.symbology = BarcodeSymbology::Pdf417;
    for (const QByteArray& data :
         {QByteArray("A"), QByteArray("00BN1A2B|12|DOE, JANE|3/4/1990|"), QByteArray(300, 'x')}) {
        const BarcodeSymbol symbol = renderer.encode(data);
        const QImage modules = renderer.moduleImage(data);
        ASSERT_EQ(modules.width(), int(symbol.widthModules)) << data.constData();
        ASSERT_EQ(modules.height(), qRound(symbol.heightModules)) << data.constData();
        int wrong = 0;
        for (int y = 0; y < modules.height(); ++y)
            for (int x = 0; x < modules.width(); ++x) {
                // A pixel must be dark exactly when its centre lies inside some bar rectangle.
                const QPointF centre(x + 0.5, y + 0.5);
                const bool bar = std::any_of(symbol.bars.begin(), symbol.bars.end(),
                                             [&](const QRectF& r) { return r.contains(centre); });
                wrong += bar != (qGray(modules.pixel(x, y)) < 128);
            }
        EXPECT_EQ(wrong, 0) << data.constData();
    }
}

TEST(BarcodeRenderer, widthFollowsTheModuleWidth)
{
    BarcodeRenderer renderer;
    const BarcodeSymbol symbol = renderer.encode("ABC");
    ASSERT_GT(symbol.widthModules, 0);
    QImage image(2000, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    // At 300 dpi across, 1 inch puts the left edge at 300 px. A 0.5-inch bar height at 200 dpi
    // down gives 100 px, and the width is modules × 0.012 inch × 300.
    const QRectF drawn = renderer.draw(painter, "ABC", QPointF(1, 0), 0.5, 300, 200);
    EXPECT_DOUBLE_EQ(drawn.left(), 300);
    EXPECT_DOUBLE_EQ(drawn.height(), 100);
    EXPECT_NEAR(drawn.width(), symbol.widthModules * 0.012 * 300, 1e-9);
}

TEST(BarcodeRenderer, dataTheSymbologyCannotHoldIsAnError)
{
    BarcodeRenderer renderer;
    renderer.symbology = BarcodeSymbology::Interleaved2of5;
    try {
        renderer.encode("12AB");
        FAIL() << "letters in Interleaved 2 of 5 were accepted";
    } catch (const KestrovaError& e) {
        // The error text must quote the rejected data.
        EXPECT_TRUE(e.text().contains(QStringLiteral("12AB"))) << e.text().toStdString();
    }
}
