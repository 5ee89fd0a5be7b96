// The label layout: the "RE," rule, the bag label's time stamp and the
// label printer's settings.
#include "printing/LabelLayout.h"

#include "ProgramFolderTest.h"
#include "TestFolder.h"
#include "app/ConfigStore.h"
#include "app/labeldriver/LabelPage.h"
#include "app/labeldriver/Tagwell.h"
#include "platform/core/CommaText.h"
#include "platform/core/Error.h"
#include "platform/print/PageDocument.h"

#include <functional>

// Each group holds a group code, a letter, a quoted comma list of procedures and a matching comma
// list of department ids. A group whose department list contains "RE," is split into one request
// per procedure, and every other group stays whole. "CORE,CORE," contains "RE," as a substring, so
// the CO group splits as well.
TEST(SpecimenLabelRequests, oneLabelPerGroupExceptReGroups)
{
    const QList<BarcodeGroup> groups = {
        {QStringLiteral("HE"), QStringLiteral("R"), QStringLiteral("\"CBC\",\"ESR\","),
         QStringLiteral("HEM,HEM,")},
        {QStringLiteral("EN"), QStringLiteral("R"), QStringLiteral("\"TSH\",\"FT4\","),
         QStringLiteral("RE,RE,")},
        {QStringLiteral("CO"), QStringLiteral("F"), QStringLiteral("\"HBA1C\",\"B12\","),
         QStringLiteral("CORE,CORE,")},
        {QStringLiteral("CH"), QStringLiteral("F"), QStringLiteral("\"GLU\","),
         QStringLiteral("re,")}, // the rule is case-sensitive
    };
    // Worked case: EN with "TSH","FT4" and "RE,RE," becomes two requests that both keep the code
    // EN and the letter R, each listing one quoted item followed by its comma.
    const QList<SpecimenLabelRequest> expected = {
        {QStringLiteral("HE"), QStringLiteral("R"), QStringLiteral("\"CBC\",\"ESR\",")},
        {QStringLiteral("EN"), QStringLiteral("R"), QStringLiteral("\"TSH\",")},
        {QStringLiteral("EN"), QStringLiteral("R"), QStringLiteral("\"FT4\",")},
        {QStringLiteral("CO"), QStringLiteral("F"), QStringLiteral("\"HBA1C\",")},
        {QStringLiteral("CO"), QStringLiteral("F"), QStringLiteral("\"B12\",")},
        {QStringLiteral("CH"), QStringLiteral("F"), QStringLiteral("\"GLU\",")},
    };
    EXPECT_EQ(SpecimenLabelRequests(groups), expected);
}

// ProcedureLabelRequests keeps, from a split group, only the items that match the description.
// "FT4 FREE" selects both "FT4" and "FT4 FREE", so the match is not plain equality, and "ft4"
// selects nothing, so the match is case-sensitive.
TEST(SpecimenLabelRequests, printOneKeepsTheReItemsInTheDescription)
{
    const QList<BarcodeGroup> re = {{QStringLiteral("EN"), QStringLiteral("R"),
                                     QStringLiteral("\"TSH\",\"FT4\",\"FT4 FREE\","),
                                     QStringLiteral("RE,RE,RE,")}};
    // One description and the item lists that are expected from it, in order.
    struct Case
    {
        QString description;
        QStringList procs;
    };
    const Case cases[] = {
        {QStringLiteral("TSH"), {QStringLiteral("\"TSH\",")}},
        {QStringLiteral("FT4 FREE"), {QStringLiteral("\"FT4\","), QStringLiteral("\"FT4 FREE\",")}},
        {QStringLiteral("ft4"), {}},
    };
    for (const Case& c : cases) {
        QStringList procs;
        for (const SpecimenLabelRequest& r : ProcedureLabelRequests(re, c.description))
            procs.append(r.procs);
        // The description is streamed into the failure message so a failing case names itself.
        EXPECT_EQ(procs, c.procs) << c.description.toStdString();
    }
    // A group without "RE," prints whole, whatever the description.
    const QList<BarcodeGroup> plain = {{QStringLiteral("HE"), QStringLiteral("R"),
                                        QStringLiteral("\"CBC\",\"ESR\","),
                                        QStringLiteral("HEM,HEM,")}};
    // A group that is not split gives a single request even when the description names only one of
    // its items.
    EXPECT_EQ(ProcedureLabelRequests(plain, QStringLiteral("CBC")).size(), 1);
    // An item holding a quote survives being listed on its own.
    const QList<BarcodeGroup> quoted = {{QStringLiteral("EN"), QStringLiteral("R"),
                                         QStringLiteral("\"5\"\" SWAB\","), QStringLiteral("RE,")}};
    // The doubled quote in "5"" SWAB" is kept when the item is listed again on its own, so reading
    // the list back gives one item, 5" SWAB.
    EXPECT_EQ(readCommaList(SpecimenLabelRequests(quoted).at(0).procs),
              QStringList{QStringLiteral("5\" SWAB")});
}

// The stamp is month abbreviation, two-digit day and four-digit year, then a zero-padded 12-hour
// time with am or pm; 00:15 becomes 12:15 am and 12:00 becomes 12:00 pm.
TEST(BagLabelDateTime, twelveHourClockWithEnglishMonths)
{
    const std::pair<QDateTime, QString> cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QStringLiteral("Mar/05/2024 02:07 pm")},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 15)), QStringLiteral("Dec/31/2024 12:15 am")},
        {QDateTime(QDate(2025, 1, 9), QTime(12, 0)), QStringLiteral("Jan/09/2025 12:00 pm")},
        {QDateTime(QDate(2025, 9, 30), QTime(11, 59)), QStringLiteral("Sep/30/2025 11:59 am")},
    };
    for (const auto& [at, expected] : cases)
        EXPECT_EQ(BagLabelDateTime(at), expected);
}

using LabelSettingsTest = ProgramFolderTest;

// Empty configuration gives the defaults: text margin 20, barcode margin 50, preview F, driver E,
// printer LABELS and width 2.25. Stored values replace them, blanks around an integer are trimmed
// (" 30 " reads as 30), and the driver letter is taken as stored, so "Z" is kept.
TEST_F(LabelSettingsTest, readsTheSixKeysWithDefaultsAndRejectsBadNumbers)
{
    ConfigStore config(database());
    const LabelSettings defaults = LabelSettings::read(config);
    EXPECT_EQ(defaults.textMargin, 20);
    EXPECT_EQ(defaults.barcodeMargin, 50);
    EXPECT_EQ(defaults.preview, QStringLiteral("F"));
    EXPECT_EQ(defaults.driver, QStringLiteral("E"));
    EXPECT_EQ(defaults.printer, QStringLiteral("LABELS"));
    EXPECT_DOUBLE_EQ(defaults.width, 2.25);

    config.AddConfig(Config::BarcodeSize, QStringLiteral("2.5"));
    config.AddConfig(Config::BarcodeTextMargin, QStringLiteral(" 30 "));
    config.AddConfig(Config::BarcodeDriver, QStringLiteral("Z"));
    const LabelSettings stored = LabelSettings::read(config);
    EXPECT_DOUBLE_EQ(stored.width, 2.5);
    EXPECT_EQ(stored.textMargin, 30);
    EXPECT_EQ(stored.driver, QStringLiteral("Z"));

    // "2O" holds a letter O, "5.5" is not an integer margin, and "2,25" uses a comma as the
    // decimal mark; each must make the read throw.
    const std::pair<ConfigKey, QString> bad[] = {
        {Config::BarcodeTextMargin, QStringLiteral("2O")},
        {Config::BarcodeBcMargin, QStringLiteral("5.5")},
        {Config::BarcodeSize, QStringLiteral("2,25")},
    };
    for (const auto& [key, value] : bad) {
        // The old value is saved here and written back at the end of each pass, so only one key is
        // bad at a time and the error can only name that key and its value.
        const QString before = config.GetConfig(key.text());
        config.AddConfig(key, value);
        try {
            LabelSettings::read(config);
            ADD_FAILURE() << key.name << " accepted " << value.toStdString();
        } catch (const KestrovaError& e) {
            // The error text has to hold both the rejected value and the key's text.
            EXPECT_TRUE(e.text().contains(value)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(key.text())) << e.text().toStdString();
        }
        config.AddConfig(key, before);
    }
}

namespace {
// The drawn label as the preview receives it.
class RecordedLabel : public LabelPreview
{
public:
    // The last page shown is kept as a document so the test can measure its items.
    void showLabel(const LabelPage& page, const QString&) override { document = page.toDocument(); }
    PageDocument document;
};

// The box of each item of a recorded page, in inches, with what it shows.
QList<QPair<QRectF, QString>> itemBoxes(const RecordedPage& page)
{
    QList<QPair<QRectF, QString>> boxes;
    for (const PageItem& item : page.items) {
        if (const auto* text = std::get_if<PageText>(&item))
            boxes.append({QRectF(text->topLeft, QSizeF(PageUnits::textWidth(text->font, text->text),
                                                       PageUnits::height(text->font))),
                          text->text});
        else if (const auto* bar = std::get_if<PageBarcode>(&item))
            boxes.append({QRectF(bar->topLeft,
                                 QSizeF(bar->symbol.widthModules * bar->renderer.moduleWidthInches,
                                        bar->heightInches)),
                          QStringLiteral("barcode")});
    }
    return boxes;
}
} // namespace

// Each case draws one label with the graphic driver into a preview, then checks that no text runs
// past the right margin and that no two items overlap.
TEST(DrawnLabels, noTextTouchesAnotherItemAndEachStaysOnTheLabel)
{
    // The long account name and long patient values push the text toward the right edge.
    const LabelAccount clinic{QStringLiteral("1234"),
                              QStringLiteral("NORTHSIDE FAMILY MEDICINE AND PEDIATRICS")};
    const LabelPatient patient{7,
                               QStringLiteral("00A1B2C3"),
                               QStringLiteral("MONTGOMERY-WILLIAMSON, ALEXANDRA"),
                               QStringLiteral("EXT-99887766"),
                               QStringLiteral("5551234567"),
                               QStringLiteral("F"),
                               QStringLiteral("45"),
                               QStringLiteral("Y")};
    // Each case has a name for the trace, a label width and the call that draws the label.
    const struct
    {
        const char* what;
        double widthInches;
        std::function<void(TTagwell&, const LabelSettings&)> print;
    } cases[] = {
        {"one procedure", 2.25,
         [&](TTagwell& p, const LabelSettings& s) {
             PrintSpecimenLabelOn(p, s, clinic, patient, QStringLiteral("HE"), QStringLiteral("A"),
                                  QStringLiteral("\"CBC - COMPLETE BLOOD COUNT\","),
                                  patient.rlabid);
         }},
        {"six procedures", 2.25,
         [&](TTagwell& p, const LabelSettings& s) {
             PrintSpecimenLabelOn(
                 p, s, clinic, patient, QStringLiteral("CH"), QStringLiteral("R"),
                 QStringLiteral("\"GLUCOSE FASTING\",\"COMPREHENSIVE METABOLIC PANEL\",\"LIPID "
                                "PANEL\",\"HEMOGLOBIN A1C\",\"TSH THIRD GENERATION\",\"VITAMIN "
                                "D 25-HYDROXY TOTAL\","),
                 patient.rlabid);
         }},
        {"a narrow label", 1.5,
         [&](TTagwell& p, const LabelSettings& s) {
             PrintSpecimenLabelOn(p, s, clinic, patient, QStringLiteral("CH"), QStringLiteral("R"),
                                  QStringLiteral("\"GLUCOSE\",\"LIPID PANEL\","), patient.rlabid);
         }},
        {"a bag label", 2.25,
         [&](TTagwell& p, const LabelSettings& s) {
             PrintBagLabelOn(p, s, clinic, QStringLiteral("00A1B2C3"),
                             QDateTime(QDate(2024, 5, 13), QTime(14, 5)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        TTagwell printer(folder.path());
        RecordedLabel preview;
        printer.setPreview(&preview);
        // Driver G draws pages, preview T hands them to the recorder, the printer name is emptied,
        // and the width comes from the case.
        LabelSettings s = LabelSettings::defaults();
        s.driver = QStringLiteral("G");
        s.preview = QStringLiteral("T");
        s.printer.clear();
        s.width = c.widthInches;
        c.print(printer, s);
        // Exactly one page must be drawn, since the boxes are read from the first page only.
        ASSERT_EQ(preview.document.pages.size(), 1);
        const QList<QPair<QRectF, QString>> boxes = itemBoxes(preview.document.pages[0]);
        // Every case must give at least five items, so the overlap check has something to compare.
        ASSERT_GE(boxes.size(), 5);
        // The right limit keeps the left margin on the right too; a 2.25-inch label ends at 2.25
        // minus MarginLeftInches. Barcodes are exempt from this check, but not from the overlap
        // check.
        const double right = c.widthInches - LabelPage::MarginLeftInches;
        // Each pair of items is compared once: j starts after i.
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            if (boxes[i].second != QStringLiteral("barcode")) {
                EXPECT_LE(boxes[i].first.right(), right + 1e-9) << boxes[i].second.toStdString();
            }
            for (qsizetype j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].first.intersects(boxes[j].first))
                    << boxes[i].second.toStdString() << " overlaps "
                    << boxes[j].second.toStdString();
        }
    }
}
